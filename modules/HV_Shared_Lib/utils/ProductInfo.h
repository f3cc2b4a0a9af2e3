#pragma once

#include <juce_core/juce_core.h>

namespace halvane
{
/** The product's name and the version it shows the user (the settings dialog's product line, the
    standalone program's application version). */
struct ProductInfo
{
    static inline const juce::String name{"Osmira"};
    static inline const juce::String version{"1.0"};
};
} // namespace halvane
