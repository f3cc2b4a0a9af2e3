#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <mutex>
#include <utility>

namespace halvane::gui
{
/** Typefaces that a program embeds and asks for by name ("Oswald", "Sintony"), with their real bold
    faces, so a bold font never falls back to a synthesised or system face.

    The framework resolves typeface names through the default look-and-feel only, so toolkit code
    builds its fonts here (`makeFont`) instead of naming them on a plain juce::Font. Process-wide;
    deleted with the framework's other singletons at shutdown and re-created on the next use.
    Message thread (the lookups are locked, so painting from other threads is safe too). */
class FontRegistry : private juce::DeletedAtShutdown
{
public:
    ~FontRegistry() override;

    /** Registers a TrueType face from memory under a family name; the data is copied. A second
        registration of the same name and weight is ignored. False when the data is not a font. */
    bool registerTypeface (const juce::String& familyName, bool bold, const void* data, size_t size);

    /** The registered face, or null. */
    juce::Typeface::Ptr findTypeface (const juce::String& familyName, bool bold) const;

    /** The face for a font's name and bold flag, or null when that name is not registered. */
    juce::Typeface::Ptr findTypefaceFor (const juce::Font& font) const;

    bool isRegistered (const juce::String& familyName) const;

    JUCE_DECLARE_SINGLETON (FontRegistry, false)

private:
    FontRegistry() = default;

    mutable std::mutex lock;
    std::map<std::pair<juce::String, bool>, juce::Typeface::Ptr> faces;
};

/** A font of a registered family at a height; the framework's font of that name when it is not
    registered (its own fallback applies). */
juce::Font makeFont (const juce::String& familyName, float height, bool bold = false);

/** "Sintony" at the framework's default height. */
juce::Font getSintonyFont();
} // namespace halvane::gui
