#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

/** Drawings made from SVG text, embedded or read from a file. The text is parsed through
    SafeXml::parse, never by the framework's own parser, so no SVG can expand entities or make the
    program read another file. Message thread (drawables are components). */
namespace halvane::gui::SvgDrawable
{
/** The drawing of UTF-8 SVG text; null when the text is refused or its root is no `svg`. */
std::unique_ptr<juce::Drawable> create (const void* utf8, size_t numBytes);

/** The drawing of an element already parsed; null when it is no `svg`. */
std::unique_ptr<juce::Drawable> create (const juce::XmlElement& svg);
} // namespace halvane::gui::SvgDrawable
