/*
 * Saves and restores the processor's state and user settings and checks what survives, damaged
 * input included. Two stores are involved: the state blob a host keeps, and a props file on disk
 * with the user settings and browser properties. Saving the state also writes the props file, so
 * some tests save only for that. A typical round trip sets values in one processor, saves it to a
 * blob and feeds the blob to a fresh one. The props file is read while a processor is being built,
 * so it must be in place before that.
 */
#include "processor/PluginProcessor.h"
#include "../ptb/PatchFixtures.h"

#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "TestHome.h"
#include "patches/PatchFormat.h"
#include "utils/DataFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
// Returns the blob a host would store. Callers that drop the result want the side effect:
// getStateInformation also writes the props file.
juce::MemoryBlock saveState (PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

class PluginProcessorStateTest : public ::testing::Test
{
protected:
    // Declared before propsFile because members are built in this order, and the test home must be
    // set up before the data folder's path is asked for.
    osmira::testing::ScopedTestHome home;
    juce::File propsFile = osmira::getDataFolders().getUserDataFolder().getChildFile ("props.halvane");
};
} // namespace

TEST_F (PluginProcessorStateTest, FreshHomeGivesDefaultsAndTheFirstSaveWritesExactlyTheUserSettingsKeys)
{
    PluginProcessor processor;
    const auto file = processor.getPropsFile().getFile();
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (processor.getUserSettings().getTree().isEquivalentTo (osmira::UserSettings().getTree()));

    saveState (processor);
    ASSERT_TRUE (file.existsAsFile());

    const auto props = halvane::loadCompressedValueTree (file);
    ASSERT_TRUE (props.hasType ("props"));
    const auto stored = props.getChildWithName ("userSettings");
    ASSERT_TRUE (stored.isValid());
    EXPECT_TRUE (stored.isEquivalentTo (osmira::UserSettings().getTree()));
    // The same count is expected of the settings in memory in the next test, so adding a user
    // setting means changing both.
    EXPECT_EQ (stored.getNumProperties(), 7);
}

TEST_F (PluginProcessorStateTest, StoredUserSettingsAreReadUnknownKeysIgnoredMissingOnesDefault)
{
    const auto file = propsFile;
    juce::ValueTree props ("props");
    props.appendChild (juce::ValueTree ("userSettings", { { "scaleFactor", 0.75 }, { "enableMpeByDefault", true }, { "strange", 1 } }), nullptr);
    // Written before the processor is built, because the settings are read during construction.
    ASSERT_TRUE (halvane::saveCompressedValueTree (props, file).wasOk());

    PluginProcessor processor;
    const auto& settings = processor.getUserSettings();
    EXPECT_DOUBLE_EQ ((double) settings.getProperty ("scaleFactor"), 0.75);
    // Of the three stored keys, "strange" is dropped, and the keys missing from the file are
    // filled in, which gives 7 again.
    EXPECT_EQ (settings.getTree().getNumProperties(), 7);
    EXPECT_EQ ((int) settings.getProperty ("ptbFontSize"), 1);
    EXPECT_TRUE ((bool) processor.getInstanceSettings().getProperty ("enableMpe")) << "new instances follow enableMpeByDefault";
}

// Text that the loader can't read must survive a save. The props file itself is replaced by a
// readable one, so the original text is looked for in the backup file.
TEST_F (PluginProcessorStateTest, AnUnreadablePropsFileIsNeverOverwritten)
{
    const auto file = propsFile;
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("garbage the user may still want"));

    {
        // The inner scope destroys the processor before the checks, so anything it might write on
        // its way out is covered as well.
        PluginProcessor processor;
        saveState (processor);
    }

    EXPECT_TRUE (halvane::loadCompressedValueTree (file).isValid());
    EXPECT_EQ (osmira::PropsFile (file).getBackupFile().loadFileAsString(), "garbage the user may still want");
}

TEST_F (PluginProcessorStateTest, StateIsBinaryXmlWithAStateRoot)
{
    PluginProcessor processor;
    const auto block = saveState (processor);

    // The header takes 8 bytes, 4 for the magic number and 4 for the length, so this also keeps
    // the next read inside the block.
    ASSERT_GT (block.getSize(), 8u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (block.getData()), 0x21324356u);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("state"));
    EXPECT_NE (xml->getChildByName ("instanceSettings"), nullptr);
}

// The values differ from the defaults where it matters, such as tuning 442 against 440 and
// velocityTab 2 against 0, so a restore that does nothing would fail.
TEST_F (PluginProcessorStateTest, RestoringReproducesInstanceSettingsAndTuning)
{
    PluginProcessor source;
    source.getInstanceSettings().setProperty ("velocityTab", 2);
    source.getInstanceSettings().setProperty ("lockFx3", true);
    source.getInstanceSettings().setProperty ("reverbPreset", 3);
    source.getInstanceSettings().setProperty ("selectedXmodParamId", "FilterCutoff");
    source.getGlobalTuningProvider().setTuning (442.0f);
    source.getDawSyncHandler().setTempo (97.5, juce::sendNotificationAsync);
    // No audio block runs between the change and the save: the save must still record 442.
    const auto block = saveState (source);

    PluginProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_TRUE (restored.getInstanceSettings().getTree().isEquivalentTo (source.getInstanceSettings().getTree()))
        << restored.getInstanceSettings().getTree().toXmlString() << source.getInstanceSettings().getTree().toXmlString();
    EXPECT_FLOAT_EQ (restored.getGlobalTuningProvider().getState().frequency, 442.0f);
    EXPECT_FALSE (restored.getGlobalTuningProvider().getState().referenceToneOn);
    EXPECT_DOUBLE_EQ (restored.getDawSyncHandler().getTempo(), 97.5);

    // The voices and the tone hear 442 at the first processed block.
    restored.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    restored.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (restored.getReferenceTone().getFrequency(), 442.0f);
}

TEST_F (PluginProcessorStateTest, StandaloneIgnoresRestores)
{
    PluginProcessor source;
    source.getInstanceSettings().setProperty ("velocityTab", 2);
    const auto block = saveState (source);

    // The constructor reads the wrapper type, so it is set for this one object only; source, built
    // above, can still save as usual.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    PluginProcessor standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (standalone.wrapperType, juce::AudioProcessor::wrapperType_Standalone);

    standalone.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ ((int) standalone.getInstanceSettings().getProperty ("velocityTab"), 0);
}

// Corrupt blobs whose text is gone change nothing and never crash: a table of known-bad shapes. A
// damaged header around an intact text restores the state as saved (HostStateReaderTest has the
// table of damage inside the text; RandomAndMutatedBlobs below the seeded random ones).
TEST_F (PluginProcessorStateTest, CorruptStateChangesNothing)
{
    PluginProcessor source;
    source.getInstanceSettings().setProperty ("velocityTab", 2);
    source.getGlobalTuningProvider().setTuning (450.0f);
    const auto good = saveState (source);

    PluginProcessor target;
    // A ValueTree is a shared handle, so a plain copy would change along with the target and still
    // match. createCopy keeps the values of this moment.
    const auto before = target.getInstanceSettings().getTree().createCopy();

    const auto expectUnchanged = [&] (const juce::MemoryBlock& blob, const char* what) {
        target.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_TRUE (target.getInstanceSettings().getTree().isEquivalentTo (before)) << what;
        EXPECT_FLOAT_EQ (target.getGlobalTuningProvider().getState().frequency, 440.0f) << what;
    };

    auto wrongMagic = good;
    wrongMagic[0] = 'X';
    auto zeroLength = good;
    // Bytes 4 to 7 hold the length of the text: all zero bits read as 0, all one bits as -1.
    std::memset ((char*) zeroLength.getData() + 4, 0, 4);
    auto negativeLength = good;
    std::memset ((char*) negativeLength.getData() + 4, 0xff, 4);
    juce::MemoryBlock wrongRoot;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("notstate"), wrongRoot);
    juce::MemoryBlock deep;
    {
        // 100,000 opening tags without a closing one make 700,000 characters. A parser that
        // recurses for each tag without a limit would run out of stack here.
        const auto text = juce::String::repeatedString ("<state>", 100000);
        juce::MemoryOutputStream out;
        out.writeInt ((int) 0x21324356);
        out.writeInt (text.length() + 1);
        out << text;
        out.writeByte (0);
        deep = out.getMemoryBlock();
    }

    target.setStateInformation (nullptr, 0);
    expectUnchanged (juce::MemoryBlock(), "empty");
    // 4 bytes end inside the header; 8 bytes hold the whole header and no text.
    expectUnchanged (juce::MemoryBlock (good.getData(), 4), "4 bytes");
    expectUnchanged (juce::MemoryBlock (good.getData(), 8), "8 bytes");
    expectUnchanged (wrongRoot, "wrong root");
    expectUnchanged (deep, "deep nesting");

    for (const auto* damagedHeader : { &wrongMagic, &zeroLength, &negativeLength })
    {
        // Each damaged header gets a new processor, since values left by an earlier restore would
        // hide a later one that did nothing.
        PluginProcessor restored;
        restored.setStateInformation (damagedHeader->getData(), (int) damagedHeader->getSize());
        EXPECT_EQ ((int) restored.getInstanceSettings().getProperty ("velocityTab"), 2) << (damagedHeader == &wrongMagic ? "magic" : "length");
        EXPECT_FLOAT_EQ (restored.getGlobalTuningProvider().getState().frequency, 450.0f);
    }
}

/** 3,000 random and mutated blobs (fixed seed), restored in slices that CTest runs in parallel: each
    slice draws the whole seeded sequence, so every slice restores the same blobs as one long run
    would, and restores only its own share of them. */
class RandomAndMutatedBlobs : public PluginProcessorStateTest,
                              public ::testing::WithParamInterface<int>
{
public:
    static constexpr int rounds = 3000, slices = 6;
};

TEST_P (RandomAndMutatedBlobs, NeverCrashAndRestoreOnlySettingsInRange)
{
    PluginProcessor source;
    source.getInstanceSettings().setProperty ("velocityTab", 2);
    source.getGlobalTuningProvider().setTuning (450.0f);
    const auto good = saveState (source);
    PluginProcessor target;

    // Slice 1 covers rounds 500 to 999: last is excluded and equals the next slice's first, so no
    // round is left out or restored twice.
    const auto first = GetParam() * rounds / slices, last = (GetParam() + 1) * rounds / slices;
    // The C++ standard fixes this engine's sequence, and the draws are reduced with % and & alone,
    // so the numbers don't vary between standard libraries.
    std::mt19937 random (20261217);

    for (int round = 0; round < last; ++round)
    {
        juce::MemoryBlock blob;
        if (round % 2 == 0)
        {
            blob.setSize (random() % 64);
            for (size_t i = 0; i < blob.getSize(); ++i)
                blob[(int) i] = (char) (random() & 0xff);
            // Random bytes rarely match the magic number, so every fourth round borrows the real
            // one and leaves a random length and text behind it.
            if (round % 4 == 0 && blob.getSize() >= 8)
                std::memcpy (blob.getData(), good.getData(), 4);
        }
        else
        {
            blob = good;
            // Mutate the header and framing, never a plain digit of a value (which would be a valid state).
            const auto flips = 1 + random() % 4;
            for (unsigned f = 0; f < flips; ++f)
            {
                // The index can fall anywhere in the blob, so a mutated text may still parse and
                // carry changed values. The checks below therefore ask for ranges, not for
                // equality.
                const auto index = (int) (random() % blob.getSize());
                blob[index] = (char) (random() & 0xff);
            }
            if (round % 3 == 0)
                blob.setSize (random() % blob.getSize());
        }

        // Comes after all of the round's draws: skipping earlier would shift the sequence and give
        // this slice other blobs.
        if (round < first)
            continue;

        target.setStateInformation (blob.getData(), (int) blob.getSize());

        // Whatever a mutated but well-formed state restored, it is in range.
        const auto& settings = target.getInstanceSettings();
        // target is not rebuilt between rounds, so these checks also cover values left by the
        // slice's earlier blobs.
        const auto solo = (int) settings.getProperty ("soloedLayer");
        const auto tuning = target.getGlobalTuningProvider().getState().frequency;
        ASSERT_TRUE (solo >= 0 && solo <= 2) << "round " << round;
        ASSERT_TRUE (std::isfinite (tuning) && tuning >= 300.0f && tuning <= 600.0f) << "round " << round;
        ASSERT_TRUE (juce::isPositiveAndBelow ((int) settings.getProperty ("reverbPreset"), 5)) << "round " << round;
    }
}

// Range leaves out its end, giving slices 0 to 5.
INSTANTIATE_TEST_SUITE_P (Slices, RandomAndMutatedBlobs, ::testing::Range (0, RandomAndMutatedBlobs::slices));

TEST_F (PluginProcessorStateTest, StateChildrenComeInOrderAndRestoreEveryParameterOfBothTrees)
{
    PluginProcessor source;
    auto& mainTree = source.getParameters().getValueTreeState();
    auto& internalTree = source.getParameters().getInternalValueTreeState();

    // Spreads the values between 0.1 and 0.9: index 0 gets 0.1, 1 gets 0.396 and 3 gets 0.188, as
    // 111 % 100 is 11. Since 37 and 100 share no factor, a value repeats only after 100
    // parameters, which helps to expose one restored to the wrong parameter.
    int index = 0;
    for (auto* tree : { &mainTree, &internalTree })
        for (auto* parameter : tree->processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ranged->setValueNotifyingHost (0.1f + 0.8f * (float) ((index++ * 37) % 100) / 100.0f);

    const auto block = saveState (source);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    juce::StringArray order;
    for (auto* child : xml->getChildIterator())
        order.add (child->getTagName());
    EXPECT_EQ (order, (juce::StringArray { "metadata", "parameter_data", "instanceSettings", "dawSyncHandler" }));

    PluginProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    for (auto [from, to] : { std::pair { &mainTree, &restored.getParameters().getValueTreeState() },
                             std::pair { &internalTree, &restored.getParameters().getInternalValueTreeState() } })
    {
        // Read back from the source after the writes, so any rounding its parameters apply is
        // already in the expected values.
        const auto expected = from->copyState();
        for (const auto& param : expected)
        {
            const auto id = param["id"].toString();

            // A restore never presses the previous/next triggers: they stay at rest.
            const bool isTrigger = id == "PreviousPreset" || id == "NextPreset";
            EXPECT_FLOAT_EQ ((float) to->getParameterAsValue (id).getValue(), isTrigger ? 0.0f : (float) param["value"]) << id;
        }
    }
}

// The first processor saves a patch flagged alpha into the factory folder; the second, built
// afterwards, must load it without being asked.
TEST_F (PluginProcessorStateTest, ANewInstanceStartsFromThePatchMarkedAlphaAndStoresTheBrowserProperties)
{
    const auto factoryPatches = osmira::getDataFolders().getFactoryFolder().getChildFile ("Patches");
    juce::String id;
    float defaultValue = 0.0f, storedValue = 0.0f;

    {
        PluginProcessor maker;
        auto& tree = maker.getParameters().getValueTreeState();
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (maker.getParameters().getValueTreeState().processor.getParameters()[0]);
        ASSERT_NE (parameter, nullptr);
        id = parameter->getParameterID();
        defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        // Takes the end of the range farther from the default: a default below 0.5 is stored as
        // the maximum, any other as the minimum. The patch's value can't then be mistaken for the
        // default.
        storedValue = parameter->convertFrom0to1 (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
        tree.getParameterAsValue (id).setValue (storedValue);

        const juce::ValueTree metadata ("metadata", { { "name", "Init" }, { "collection", "Factory" }, { "alpha", 1 } });
        ASSERT_TRUE (osmira::testing::saveIntoFactoryFolder (maker.getPatchManager(), metadata, true, factoryPatches).existsAsFile());
    }

    ASSERT_NE (defaultValue, storedValue);
    osmira::getPatchMetadataLibraryFile().deleteFile(); // the next instance scans the folders afresh

    PluginProcessor fresh;
    EXPECT_FLOAT_EQ ((float) fresh.getParameters().getValueTreeState().getParameterAsValue (id).getValue(), storedValue);
    EXPECT_EQ (fresh.getPatchManager().getCurrentPatchFile(), factoryPatches.getChildFile ("Init.xml"));

    saveState (fresh);
    const auto browser = halvane::loadCompressedValueTree (propsFile).getChildWithName ("PTB_Props");
    EXPECT_EQ (browser.getChildWithName ("ProgChangeSlots").getNumChildren(), 128);
    EXPECT_TRUE (browser.getChildWithName ("GlobalDirectoryList").isValid());
}

// Choosing a preset sets reverb parameters, so a restore that applied the stored choice after the
// parameters would lose the values the user had set.
TEST_F (PluginProcessorStateTest, RestoredReverbValuesWinOverTheRestoredPresetChoice)
{
    PluginProcessor source;
    // The preset comes first, since choosing it later would replace the two values set next.
    source.getInstanceSettings().setProperty ("reverbPreset", 2);
    source.getParameters().setParameterValue ("ReverbDecay", 0.123f);
    source.getParameters().setParameterValue ("ReverbSize", 0.877f);
    const auto block = saveState (source);

    PluginProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ ((int) restored.getInstanceSettings().getProperty ("reverbPreset"), 2);
    EXPECT_NEAR (restored.getParameters().getParameterValue ("ReverbDecay"), 0.123f, 1.0e-4f);
    EXPECT_NEAR (restored.getParameters().getParameterValue ("ReverbSize"), 0.877f, 1.0e-4f);

    // Choosing the preset afterwards applies it.
    restored.getInstanceSettings().setProperty ("reverbPreset", 3);
    // Any clear move away from 0.877 counts. The preset chosen must not be 2 again, because a
    // ValueTree reports no change when a property is set to the value it already has.
    EXPECT_GT (std::abs (restored.getParameters().getParameterValue ("ReverbSize") - 0.877f), 1.0e-3f);
}

// Hosts list one program: the current patch, "Init" before any patch was loaded. The name follows a
// state restored on a host's own thread, which the processor hands to the message thread.
TEST_F (PluginProcessorStateTest, TheOneProgramIsNamedAfterTheCurrentPatch)
{
    PluginProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Init");
    EXPECT_EQ (processor.getProgramName (1), "");

    auto state = processor.createStateTree();
    state.getChildWithName ("metadata").setProperty ("name", "Glass Pad", nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), block);

    std::atomic<bool> restored { false };
    std::thread host ([&]
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        restored = true;
    });

    // The test's thread has to keep dispatching messages while the host thread restores. Joining
    // first could leave each thread waiting for the other.
    while (! restored.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    host.join();
    EXPECT_EQ (processor.getProgramName (0), "Glass Pad");
}
