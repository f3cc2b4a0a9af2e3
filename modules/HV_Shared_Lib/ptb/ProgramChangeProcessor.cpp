/*
 * Passes a slot choice to the message thread through one atomic number; there the slot's path is
 * looked up and given to the load callback. Choices made before the update runs collapse into the
 * last one.
 */
#include "ProgramChangeProcessor.h"

#include "HV_Shared_Lib/ptb/PTB_Props.h"

namespace halvane::ptb
{
ProgramChangeProcessor::ProgramChangeProcessor (std::shared_ptr<juce::ValueTree> browserProperties)
    : properties (std::move (browserProperties))
{
}

ProgramChangeProcessor::~ProgramChangeProcessor() { cancelPendingUpdate(); }

void ProgramChangeProcessor::setBrowserProperties (std::shared_ptr<juce::ValueTree> browserProperties)
{
    properties = std::move (browserProperties);
}

void ProgramChangeProcessor::setLoadCallback (LoadCallback callback)
{
    // A null callback becomes a no-op, so handleAsyncUpdate can call it unchecked.
    loadCallback = callback != nullptr ? std::move (callback) : [] (const juce::String&) {};
}

void ProgramChangeProcessor::selectSlot (int program)
{
    pendingProgram = juce::isPositiveAndBelow (program, PTB_Props::numSlots) ? program : -1;
    triggerAsyncUpdate();
}

void ProgramChangeProcessor::handleAsyncUpdate()
{
    // Reading and clearing in one step keeps a program stored after this line pending for the
    // update its own trigger brings.
    const auto program = pendingProgram.exchange (-1);
    juce::ValueTree slot;

    if (program >= 0 && properties != nullptr)
        slot = properties->getChildWithName (PTB_Props::progChangeSlots).getChildWithName (PTB_Props::getSlotType (program + 1));

    loadCallback (slot[PTB_Props::path].toString());
}
} // namespace halvane::ptb
