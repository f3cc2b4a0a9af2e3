/*
 * Builds drawings in two steps: text becomes an element, and the element overload checks the root
 * before converting it.
 */
#include "HV_Shared_Lib/gui/SvgDrawable.h"

#include "HV_Shared_Lib/utils/SafeXml.h"

namespace halvane::gui::SvgDrawable
{
std::unique_ptr<juce::Drawable> create (const void* utf8, size_t numBytes)
{
    const auto parsed = SafeXml::parse (static_cast<const char*> (utf8), numBytes);
    return parsed.xml != nullptr ? create (*parsed.xml) : nullptr;
}

std::unique_ptr<juce::Drawable> create (const juce::XmlElement& svg)
{
    // A prefixed root such as `svg:svg` passes this test too.
    return svg.hasTagNameIgnoringNamespace ("svg") ? juce::Drawable::createFromSVG (svg) : nullptr;
}
} // namespace halvane::gui::SvgDrawable
