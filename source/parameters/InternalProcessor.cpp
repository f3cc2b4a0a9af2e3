/*
 * Sets the processor up without any audio buses and gives it a fixed name.
 */
#include "parameters/InternalProcessor.h"

namespace osmira::helpers
{
InternalProcessor::InternalProcessor()
    : juce::AudioProcessor (BusesProperties())
{
}

const juce::String InternalProcessor::getName() const
{
    return "Internal";
}
} // namespace osmira::helpers
