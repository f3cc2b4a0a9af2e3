/*
 * Checks which path the load callback receives once a program number is chosen. Each test fills
 * one slot of a default property tree, installs a callback that records paths, and calls
 * selectSlot(). That leaves the load pending, so handleUpdateNowIfNeeded() has to follow to
 * deliver it without a running message loop.
 */
#include "HV_Shared_Lib/ptb/ProgramChangeProcessor.h"
#include "HV_Shared_Lib/ptb/PTB_Props.h"

#include <gtest/gtest.h>

namespace
{
std::shared_ptr<juce::ValueTree> makeProps (int slotNumber, const juce::String& path)
{
    auto props = std::make_shared<juce::ValueTree> (halvane::ptb::PTB_Props::createDefaults ({}));
    // Slot names count from 1 and programs from 0, so "Slot5" answers selectSlot (4). The child
    // trees share their data with props, so this changes props itself.
    props->getChildWithName ("ProgChangeSlots").getChildWithName ("Slot" + juce::String (slotNumber)).setProperty ("path", path, nullptr);
    return props;
}
} // namespace

TEST (ProgramChangeProcessor, ASelectedSlotLoadsItsPathOnTheMessageThread)
{
    halvane::ptb::ProgramChangeProcessor processor (makeProps (5, "/patches/Five.xml"));
    juce::StringArray loaded;
    processor.setLoadCallback ([&] (const juce::String& path) { loaded.add (path); });

    processor.selectSlot (4);
    EXPECT_EQ (processor.getPendingProgram(), 4);
    EXPECT_TRUE (loaded.isEmpty()) << "the load waits for the message loop";
    processor.handleUpdateNowIfNeeded();
    EXPECT_EQ (loaded, juce::StringArray { "/patches/Five.xml" });

    // -1 and 128 lie just outside the valid range 0 to 127.
    for (const int program : { -1, 128, 1000 })
    {
        processor.selectSlot (program);
        processor.handleUpdateNowIfNeeded();
        EXPECT_EQ (loaded.size(), 2) << program;
        EXPECT_EQ (loaded[1], "") << "a program outside the 128 slots has no path";
        // Back to one entry, so the next round's size check again proves that the callback ran.
        loaded.remove (1);
    }
}

TEST (ProgramChangeProcessor, SlotsComeFromTheLatestBrowserProperties)
{
    halvane::ptb::ProgramChangeProcessor processor (makeProps (1, "/old.xml"));
    juce::String loaded;
    processor.setLoadCallback ([&] (const juce::String& path) { loaded = path; });

    processor.setBrowserProperties (makeProps (1, "/new.xml"));
    processor.selectSlot (0);
    processor.handleUpdateNowIfNeeded();
    EXPECT_EQ (loaded, "/new.xml");

    processor.setLoadCallback (nullptr); // an empty callback is replaced by one that does nothing
    processor.selectSlot (0);
    processor.handleUpdateNowIfNeeded();
}
