#pragma once

#include <juce_core/juce_core.h>

namespace halvane
{
/** The name a parameter gives a host that limits its length (VST2 hosts read 32 characters).

    A name that fits is returned whole. A longer one is shortened in fixed steps until it fits, each
    step keeping every word, so names that differ only at their end stay apart:
    1. a leading layer prefix "Layer A " becomes "A ";
    2. every word of a fixed list is abbreviated ("Envelope" -> "Env", "Amount" -> "Amt");
    3. the spaces between words go;
    4. last resort: the first word and as many words from the end as fit are kept, the middle goes.
*/
class ParameterNameShortener
{
public:
    /** The name within maximumLength characters; empty when maximumLength is 0 or less. */
    static juce::String shorten (const juce::String& name, int maximumLength);
};
} // namespace halvane
