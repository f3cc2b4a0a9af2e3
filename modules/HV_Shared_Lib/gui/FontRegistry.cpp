/*
 * Keeps embedded typefaces under a pair of family name and bold flag and builds fonts from them.
 * Registration checks the bytes before the framework parses them, and the first face stored under
 * a pair stays. makeFont looks here first and otherwise names the family on a plain font.
 */
#include "HV_Shared_Lib/gui/FontRegistry.h"

namespace halvane::gui
{
JUCE_IMPLEMENT_SINGLETON (FontRegistry)

namespace
{
/** The font renderer is not robust against arbitrary bytes: only TrueType and OpenType data pass. */
bool looksLikeFont (const void* data, size_t size)
{
    // The size check also keeps the four-byte read below inside the data.
    if (data == nullptr || size < 12)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto tag = juce::ByteOrder::bigEndianInt (bytes);
    return tag == 0x00010000 || tag == juce::ByteOrder::bigEndianInt ("OTTO") || tag == juce::ByteOrder::bigEndianInt ("true");
}
} // namespace

FontRegistry::~FontRegistry()
{
    // Clears the singleton pointer, so the next getInstance creates a new registry instead of
    // returning this deleted one.
    clearSingletonInstance();
}

bool FontRegistry::registerTypeface (const juce::String& familyName, bool bold, const void* data, size_t size)
{
    const std::scoped_lock guard (lock);
    const auto key = std::make_pair (familyName, bold);

    // A pair already present counts as success before the new data is even looked at.
    if (faces.count (key) != 0)
        return true;

    if (!looksLikeFont (data, size))
        return false;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);

    // A face without a width for "A" cannot draw text; refusing it leaves the pair free for a
    // later registration.
    if (typeface == nullptr || typeface->getStringWidth ("A") <= 0.0f)
        return false;

    faces[key] = typeface;
    return true;
}

juce::Typeface::Ptr FontRegistry::findTypeface (const juce::String& familyName, bool bold) const
{
    const std::scoped_lock guard (lock);

    if (const auto found = faces.find ({familyName, bold}); found != faces.end())
        return found->second;

    return {};
}

juce::Typeface::Ptr FontRegistry::findTypefaceFor (const juce::Font& font) const
{
    return findTypeface (font.getTypefaceName(), font.isBold());
}

bool FontRegistry::isRegistered (const juce::String& familyName) const
{
    // Each lookup takes the lock itself. Holding it here as well would deadlock, because
    // std::mutex is not recursive.
    return findTypeface (familyName, false) != nullptr || findTypeface (familyName, true) != nullptr;
}

juce::Font makeFont (const juce::String& familyName, float height, bool bold)
{
    // The weight must match: a bold request for a family with only a regular face goes on to the
    // font by name.
    if (auto typeface = FontRegistry::getInstance()->findTypeface (familyName, bold))
        return juce::Font (typeface).withHeight (height);

    juce::Font font;
    font.setTypefaceName (familyName);
    font.setHeight (height);
    font.setBold (bold);
    return font;
}

juce::Font getSintonyFont()
{
    return makeFont ("Sintony", juce::Font().getHeight());
}
} // namespace halvane::gui
