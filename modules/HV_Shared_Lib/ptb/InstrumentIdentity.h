#pragma once

#include <juce_core/juce_core.h>

namespace halvane::ptb
{
/** What a product tells the patch storage about itself. The maker library never names a product:
    the product passes this in (for example {"Osmira", "1.0"}). */
struct InstrumentIdentity
{
    /** Written as `instrument` into new patches and collection files; the library lists only
        patches with exactly this value, and imports only collections with it. */
    juce::String name;

    /** Written as `instrument-version` into new patches. */
    juce::String version;
};
} // namespace halvane::ptb
