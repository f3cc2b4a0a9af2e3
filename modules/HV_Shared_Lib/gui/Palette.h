#pragma once

#include <juce_graphics/juce_graphics.h>

namespace halvane::gui
{
/** The toolkit's named colours, shared by its look-and-feels, alerts, dialogs, header and footer. */
struct Palette
{
    static inline const juce::Colour background{0xff1f201f};
    static inline const juce::Colour accent{0xfffe5000};
    static inline const juce::Colour headerBackground{0xff2b2b2b};
    static inline const juce::Colour headerText{0xffe8e2d8};
    static inline const juce::Colour grey{0xff808080};
    /** Secondary texts on the toolkit's dark grounds: a contrast of 6.6 : 1 on `background`. */
    static inline const juce::Colour secondaryText{0xffa0a6a7};
    static inline const juce::Colour white{0xffffffff};
    static inline const juce::Colour black{0xff000000};
};
} // namespace halvane::gui
