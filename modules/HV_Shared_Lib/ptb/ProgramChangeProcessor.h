#pragma once

#include <juce_events/juce_events.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>

namespace halvane::ptb
{
/** Turns a chosen program-change slot of the browser properties (`ProgChangeSlots`, Slot1 ..
    Slot128) into a patch load on the message thread. No incoming MIDI program change selects a slot
    by itself; whoever wires program changes calls selectSlot().

    Threads: selectSlot may be called from any thread but the audio thread (it only stores the
    program number and triggers the update); the slot is read and the load callback runs on the
    message thread. */
class ProgramChangeProcessor : private juce::AsyncUpdater
{
public:
    using LoadCallback = std::function<void (const juce::String& path)>;

    explicit ProgramChangeProcessor (std::shared_ptr<juce::ValueTree> browserProperties);
    ~ProgramChangeProcessor() override;

    /** Message thread. The tree the slots are read from; the patch manager hands over its final
        browser properties whenever it rebuilds them. */
    void setBrowserProperties (std::shared_ptr<juce::ValueTree> browserProperties);

    /** Message thread. Replaces the callback that loads a patch by path. */
    void setLoadCallback (LoadCallback callback);

    /** Marks slot `program` + 1 (program 0 .. 127) pending and triggers the load. A program outside
        0 .. 127 leaves nothing pending, so the update loads nothing. */
    void selectSlot (int program);

    /** Message thread: loads the pending slot's `path` at once (an empty text when there is none). */
    void handleUpdateNowIfNeeded() { juce::AsyncUpdater::handleUpdateNowIfNeeded(); }

    int getPendingProgram() const noexcept { return pendingProgram.load(); }

private:
    void handleAsyncUpdate() override;

    std::shared_ptr<juce::ValueTree> properties;
    std::atomic<int> pendingProgram { -1 };
    LoadCallback loadCallback = [] (const juce::String&) {};

    JUCE_DECLARE_NON_COPYABLE (ProgramChangeProcessor)
};
} // namespace halvane::ptb
