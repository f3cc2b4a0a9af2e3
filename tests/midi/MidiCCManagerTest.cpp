/*
 * Checks how MIDI controllers are tied to parameters and callbacks, and how such maps are kept as
 * files. Learning has two halves: processMidi queues the controller, as on the audio thread, and
 * drainLearnQueue or the manager's timer turns it into a mapping on the message thread. From then
 * on handleControllerMessage applies values through a published copy of the map, while values for
 * callbacks wait in a ring until runPendingCallbacks or the timer runs them. The live map is a
 * ValueTree with undo support, and the file tests save, import, list and choose such trees in
 * folders below a test home.
 */
#include "HV_Shared_Lib/midi/MidiCCManager.h"
#include "HV_Shared_Lib/midi/MidiMapFile.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterFloat.h"
#include "parameters/InternalProcessor.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using TestProcessor = osmira::helpers::InternalProcessor;

// Builds a fresh set for each fixture, because the value tree state takes ownership of the
// parameters. The ranges are chosen to meet different value rules: Pan is symmetric about zero,
// Switch has two states and MasterVolume is a plain range.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "MasterVolume", 1 }, "Volume", 0.0f, 1.0f, 0.7f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Pan", 1 }, "Pan", -1.0f, 1.0f, 0.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "Switch", 1 }, "Switch", false));
    // Of the four, this one has the project's own parameter type, which the lock test needs for
    // setLocked.
    layout.add (std::make_unique<halvane::ProcessorParameterFloat> ("Cutoff", "Cutoff", juce::NormalisableRange<float> (20.0f, 20000.0f),
                                                                    1000.0f, "Hz", nullptr, nullptr));
    return layout;
}

// Writes each event as text, such as "Pan:7", so that a test can compare contents and order in one
// go.
struct Recorder : halvane::MidiCCManager::Listener
{
    void midiLearnModeChanged (bool learning) override { modes.push_back (learning); }
    void midiCCAssigned (juce::String id, int cc) override { assigned.add (id + ":" + juce::String (cc)); }
    void midiCCChanged (juce::String id, int cc) override { changed.add (id + ":" + juce::String (cc)); }
    void midiCCRemoved (juce::String id) override { removed.add (id); }

    std::vector<bool> modes;
    juce::StringArray assigned, changed, removed;
};

struct MidiCCManagerTest : ::testing::Test
{
    juce::MidiBuffer controller (int cc, int value)
    {
        juce::MidiBuffer buffer;
        buffer.addEvent (juce::MidiMessage::controllerEvent (3, cc, value), 0);
        return buffer;
    }

    // Gives the normalised value from 0 to 1, so a centred Pan reads 0.5. The id must be one from
    // createLayout, since getParameter returns null for others.
    float valueOf (const juce::String& id) { return state.getParameter (id)->getValue(); }

    TestProcessor processor;
    juce::UndoManager undoManager;
    // Refers to the processor and the undo manager, and the manager below refers to this state, so
    // the order of these members matters for construction and destruction.
    juce::AudioProcessorValueTreeState state { processor, &undoManager, "params", createLayout() };
    halvane::MidiCCManager manager { state, "MasterVolume" };
    // Destroyed before the manager, being declared after it. A test that adds it as a listener
    // therefore removes it again.
    Recorder recorder;
};
} // namespace

// A two-state range switches on at 64. A symmetric range gives exactly 0.5 at 64, where 64/127
// would be about 0.504 and leave a centred control slightly off. Other values and ranges use
// value/127.
TEST (MidiCCManagerValueRule, TwoStateSymmetricAndOtherRanges)
{
    const juce::NormalisableRange<float> twoState (0.0f, 1.0f, 1.0f), symmetric (-24.0f, 24.0f), plain (20.0f, 200.0f);
    const struct
    {
        // Only refers to the range, so the named ranges above must live as long as the table.
        const juce::NormalisableRange<float>& range;
        int value;
        float expected;
    } cases[] = { { twoState, 63, 0.0f }, { twoState, 64, 1.0f }, { twoState, 0, 0.0f }, { twoState, 127, 1.0f },
                  { symmetric, 64, 0.5f }, { symmetric, 0, 0.0f }, { symmetric, 127, 1.0f }, { symmetric, 63, 63.0f / 127.0f },
                  { plain, 64, 64.0f / 127.0f }, { plain, 127, 1.0f } };

    for (const auto& c : cases)
        EXPECT_EQ (halvane::MidiCCManager::normalisedValueForController (c.range, c.value), c.expected) << c.value;
}

TEST_F (MidiCCManagerTest, LearnMapsTheControllerOnceTheQueueIsDrainedAndOneUndoRemovesIt)
{
    manager.addListener (&recorder);
    manager.setLearnEnabled (true);
    manager.setLearnParameter ("Pan");
    EXPECT_TRUE (manager.isLearning());
    // Taken before the controller moves, because the message used for learning carries a value of
    // 100 that must not reach Pan.
    const auto before = valueOf ("Pan");

    manager.processMidi (controller (7, 100)); // audio thread: only queued
    EXPECT_EQ (manager.getMappedController ("Pan"), -1);
    manager.drainLearnQueue();                 // message thread

    EXPECT_EQ (manager.getMappedController ("Pan"), 7);
    EXPECT_EQ (valueOf ("Pan"), before) << "the target does not move while learning";
    EXPECT_EQ (recorder.assigned, juce::StringArray ("Pan:7"));

    // The mapping is an undo step of its own, and taking it back is announced to listeners just
    // like a direct removal.
    undoManager.undo();
    EXPECT_EQ (manager.getMappedController ("Pan"), -1);
    EXPECT_EQ (recorder.removed, juce::StringArray ("Pan"));
    manager.removeListener (&recorder);
}

// Nothing drains the queue by hand here. The manager's timer does it, and a timer fires only while
// the message loop runs, so the test pumps the loop in slices of 10 ms for up to about five
// seconds.
TEST_F (MidiCCManagerTest, TheMessageLoopsTimerAssignsTheLearnedController)
{
    manager.setLearnEnabled (true);
    manager.processMidi (controller (7, 90)); // target: "MasterVolume", as in a fresh map

    // The timer ticks every millisecond while learning; a loaded machine may take a while.
    for (int waited = 0; waited < 5000 && manager.getMappedController ("MasterVolume") < 0; waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_EQ (manager.getMappedController ("MasterVolume"), 7);
    // The parameter starts at 0.7 and 90/127 is about 0.709, so the two are close but distinct.
    EXPECT_NE (valueOf ("MasterVolume"), 90.0f / 127.0f) << "the target does not move while learning";
}

TEST_F (MidiCCManagerTest, LastControllerMovedWinsAndLearnOffDiscardsWhatWasNotDrained)
{
    manager.setLearnEnabled (true);
    manager.setLearnParameter ("Switch");
    manager.processMidi (controller (20, 1));
    // Both controllers are queued before one drain. The second replaces the first, so the map
    // holds a single entry for Switch and not one for each controller.
    manager.processMidi (controller (21, 1));
    manager.drainLearnQueue();
    EXPECT_EQ (manager.getMappedController ("Switch"), 21);
    EXPECT_EQ (manager.getMappingTree().getNumChildren(), 1);

    manager.processMidi (controller (30, 1));
    // Learning ends while controller 30 is still queued. The drain that follows must not apply it,
    // or Switch would change from 21 to 30.
    manager.setLearnEnabled (false);
    manager.drainLearnQueue();
    EXPECT_EQ (manager.getMappedController ("Switch"), 21);
}

TEST_F (MidiCCManagerTest, MappedControllersFollowTheValueRulesThroughThePublishedMap)
{
    manager.setLearnEnabled (true);
    // Pan and Switch share controller 10, so one message has to move both, each by its own value
    // rule.
    for (const auto& [id, cc] : { std::pair { "Pan", 10 }, std::pair { "Switch", 10 }, std::pair { "MasterVolume", 11 } })
    {
        manager.setLearnParameter (id);
        manager.processMidi (controller (cc, 0));
        // Drained within the loop, because a mapping goes to the parameter being learned at that
        // moment and only the last queued controller counts.
        manager.drainLearnQueue();
    }
    // Needed before values are sent, since a controller does not move its target during learning.
    manager.setLearnEnabled (false);

    // Learning used channel 3 and these messages use 5 and 1: a mapping answers to its controller
    // number on other channels too. The value 64 centres Pan and is the lowest that switches
    // Switch on.
    manager.handleControllerMessage (5, 10, 64);
    EXPECT_EQ (valueOf ("Pan"), 0.5f);
    EXPECT_EQ (valueOf ("Switch"), 1.0f);
    manager.handleControllerMessage (1, 10, 63);
    EXPECT_EQ (valueOf ("Switch"), 0.0f);
    manager.handleControllerMessage (1, 11, 127);
    EXPECT_EQ (valueOf ("MasterVolume"), 1.0f);

    // After removal the published map no longer holds the parameter.
    manager.removeMapping ("MasterVolume");
    // A value of 0 would pull the volume from 1 to 0 if the removed mapping were still in force.
    manager.handleControllerMessage (1, 11, 0);
    EXPECT_EQ (valueOf ("MasterVolume"), 1.0f);
}

TEST_F (MidiCCManagerTest, AnUnknownIdIsSkippedAndTheOtherMappingsOfItsControllerStillApply)
{
    juce::ValueTree map (halvane::MidiCCManager::mapType);
    // The unknown id comes first, so giving up at it would leave Pan unmoved.
    for (const auto* id : { "NoSuchParameter", "Pan" })
    {
        juce::ValueTree mapping (halvane::MidiCCManager::mappingType);
        mapping.setProperty (halvane::MidiCCManager::idProperty, id, nullptr);
        mapping.setProperty (halvane::MidiCCManager::ccProperty, 74, nullptr);
        map.appendChild (mapping, nullptr);
    }
    // Replacing the tree also publishes it for handleControllerMessage; no learning or draining is
    // involved.
    manager.replaceMappingTree (map);

    manager.handleControllerMessage (1, 74, 127);
    EXPECT_EQ (valueOf ("Pan"), 1.0f);
    EXPECT_FALSE (manager.isLearning());
}

TEST_F (MidiCCManagerTest, ALockedParameterIsNotMovedByItsControllerNorAnnounced)
{
    auto* cutoff = state.getParameter ("Cutoff");
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++calls; }
        void parameterGestureChanged (int, bool) override {}
        int calls = 0;
    } counter;
    cutoff->addListener (&counter);

    manager.setLearnEnabled (true);
    manager.setLearnParameter ("Cutoff");
    // The value 0 is used for learning only. It neither moves Cutoff nor reaches the counter, so
    // the counts below start from zero.
    manager.processMidi (controller (30, 0));
    manager.drainLearnQueue();
    manager.setLearnEnabled (false);

    const auto before = cutoff->getValue();
    // The cast is to a reference, so a parameter of another type would throw std::bad_cast here
    // and not yield a null pointer.
    dynamic_cast<halvane::ProcessorParameterBase&> (*cutoff).setLocked (true);
    manager.handleControllerMessage (1, 30, 127);
    EXPECT_EQ (cutoff->getValue(), before);
    EXPECT_EQ (counter.calls, 0);

    dynamic_cast<halvane::ProcessorParameterBase&> (*cutoff).setLocked (false);
    // The same message as before. It now moves the parameter to its end and is announced once, so
    // the earlier silence came from the lock.
    manager.handleControllerMessage (1, 30, 127);
    EXPECT_EQ (cutoff->getValue(), 1.0f);
    EXPECT_EQ (counter.calls, 1);
    cutoff->removeListener (&counter);
}

// The target "NextPatch" is no parameter of the layout, so the controller's value can only go to
// the registered callback, scaled as value/127.
TEST_F (MidiCCManagerTest, AControllerMappedToACallbackCallsItOnTheMessageThreadWithItsValue)
{
    std::vector<float> calls, ignored;
    manager.setLearnEnabled (true);
    manager.setLearnParameter ("NextPatch"); // a mapping may wait for its callback
    manager.processMidi (controller (40, 0));
    manager.drainLearnQueue();
    manager.setLearnEnabled (false);
    ASSERT_EQ (manager.getMappedController ("NextPatch"), 40);

    manager.registerParameterCallback ("NextPatch", [&calls] (float v) { calls.push_back (v); });
    // A second registration under the same id is ignored and does not replace the first.
    manager.registerParameterCallback ("NextPatch", [&ignored] (float v) { ignored.push_back (v); });

    manager.handleControllerMessage (1, 40, 127); // audio thread: only queued
    manager.handleControllerMessage (1, 40, 64);
    EXPECT_TRUE (calls.empty());

    // The message loop's timer runs them; a loaded machine may take a while.
    for (int waited = 0; waited < 5000 && calls.size() < 2; waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // Both values arrive, in the order they were sent. The later one does not overwrite the
    // earlier, unlike a controller waiting to be learned.
    EXPECT_EQ (calls, (std::vector<float> { 1.0f, 64.0f / 127.0f }));
    EXPECT_TRUE (ignored.empty()) << "the first registration of an id stays";
}

TEST_F (MidiCCManagerTest, AFullCallbackRingDropsFurtherCallsUntilItIsEmptied)
{
    std::vector<float> calls;
    manager.registerParameterCallback ("Action", [&calls] (float v) { calls.push_back (v); });
    manager.setLearnEnabled (true);
    manager.setLearnParameter ("Action");
    manager.processMidi (controller (9, 0));
    manager.drainLearnQueue();
    manager.setLearnEnabled (false);

    // The ring holds one call less than its size, the usual cost of telling a full ring from an
    // empty one.
    constexpr auto capacity = halvane::MidiCCManager::callbackRingSize - 1;
    // The calls that fit carry 0 to 99 over and over, and the 50 beyond carry 127. A 1.0 among the
    // results would thus reveal a late call that displaced an older one.
    for (int i = 0; i < capacity + 50; ++i)
        manager.handleControllerMessage (1, 9, i < capacity ? i % 100 : 127);

    // Run by hand. The message loop is not pumped in this test, so the timer cannot empty the ring
    // halfway through filling it.
    manager.runPendingCallbacks();
    ASSERT_EQ ((int) calls.size(), capacity);
    EXPECT_EQ (calls.front(), 0.0f);
    EXPECT_EQ (calls.back(), (float) ((capacity - 1) % 100) / 127.0f) << "the oldest calls run, the newest were dropped";

    // Emptied, the ring takes calls again.
    manager.handleControllerMessage (1, 9, 127);
    manager.runPendingCallbacks();
    // One more than before: the dropped calls are gone for good and do not appear once there is
    // room.
    ASSERT_EQ ((int) calls.size(), capacity + 1);
    EXPECT_EQ (calls.back(), 1.0f);
}

//==============================================================================
namespace
{
// The default instrument is the one the manager accepts; another name makes a map it refuses. No
// name property is set, so a map read from a file shows where its name comes from.
juce::ValueTree makeMap (std::initializer_list<std::pair<const char*, int>> mappings, const juce::String& instrument = "Osmira")
{
    juce::ValueTree map (halvane::MidiCCManager::mapType);
    map.setProperty (halvane::MidiCCManager::instrumentProperty, instrument, nullptr);
    for (const auto& [id, cc] : mappings)
    {
        juce::ValueTree mapping (halvane::MidiCCManager::mappingType);
        mapping.setProperty (halvane::MidiCCManager::idProperty, id, nullptr);
        mapping.setProperty (halvane::MidiCCManager::ccProperty, cc, nullptr);
        map.appendChild (mapping, nullptr);
    }
    return map;
}

/** The controllers of a map's mappings, in order. */
std::vector<int> controllersOf (const juce::ValueTree& map)
{
    // A mapping without a controller would show up as 0, since a missing property reads as an
    // empty var.
    std::vector<int> result;
    for (const auto& mapping : map)
        result.push_back ((int) mapping[halvane::MidiCCManager::ccProperty]);
    return result;
}

// Holds the manager by pointer because it reads the map folder when constructed. A test first
// writes the files it wants listed and then calls makeManager.
struct MidiCCManagerFilesTest : ::testing::Test
{
    // Only the folder for outside files is made. The map folder stays absent until something
    // writes to it, which the import tests depend on.
    MidiCCManagerFilesTest() { elsewhere.createDirectory(); }

    /** A manager over the map folder, built after the files of a test exist. */
    halvane::MidiCCManager& makeManager()
    {
        manager = std::make_unique<halvane::MidiCCManager> (state, "MasterVolume", mapFolder);
        return *manager;
    }

    // Also creates a missing parent folder, as the tests that write straight into the map folder
    // need. The check is an EXPECT because GoogleTest's ASSERT macros require a function that
    // returns void.
    juce::File writeMap (const juce::File& file, const juce::ValueTree& map)
    {
        EXPECT_TRUE (halvane::MidiMapFile::write (map, file).wasOk());
        return file;
    }

    osmira::testing::ScopedTestHome home;
    juce::File mapFolder { home.getFolder().getChildFile ("CC") };
    juce::File elsewhere { home.getFolder().getChildFile ("Downloads") };
    TestProcessor processor;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState state { processor, &undoManager, "params", createLayout() };
    // Declared last and so destroyed first, while the state and the undo manager still exist.
    std::unique_ptr<halvane::MidiCCManager> manager;
};
} // namespace

// Each map's controller number is its expected place in the list, and the files are written out of
// order. A case-sensitive sort would put Live before b and give 1, 4, 2, 3. The upper-case
// extension must be recognised as well.
TEST_F (MidiCCManagerFilesTest, TheListHoldsTheValidMapsInCaseInsensitiveOrderFromConstruction)
{
    writeMap (mapFolder.getChildFile ("b.hvcc"), makeMap ({ { "Pan", 2 } }));
    writeMap (mapFolder.getChildFile ("A.hvcc"), makeMap ({ { "Pan", 1 } }));
    writeMap (mapFolder.getChildFile ("Live.HVCC"), makeMap ({ { "Pan", 4 } }));
    writeMap (mapFolder.getChildFile ("c.hvcc"), makeMap ({ { "Pan", 3 } }));
    writeMap (mapFolder.getChildFile ("Other.hvcc"), makeMap ({ { "Pan", 9 } }, "Another"));

    auto& cc = makeManager();
    std::vector<int> listed;
    for (const auto& entry : cc.getCCLayouts())
        listed.push_back (controllersOf (entry).front());

    EXPECT_EQ (listed, (std::vector<int> { 1, 2, 3, 4 })) << "A, b, c, Live; the other instrument's map is left out";
}

TEST_F (MidiCCManagerFilesTest, SaveAsAddsTheExtensionNamesTheLiveMapAfterTheFileAndListsIt)
{
    auto& cc = makeManager();
    cc.replaceMappingTree (makeMap ({ { "Pan", 10 }, { "Switch", 11 } }));

    ASSERT_TRUE (cc.saveMappingAs (mapFolder.getChildFile ("My Keys")).wasOk());
    EXPECT_TRUE (mapFolder.getChildFile ("My Keys.hvcc").existsAsFile());
    EXPECT_EQ (cc.getMappingTree()[halvane::MidiCCManager::nameProperty].toString(), "My Keys");
    // The list is updated by the save itself; the test asks for no rescan.
    ASSERT_EQ (cc.getCCLayouts().getNumChildren(), 1);
    EXPECT_EQ (cc.getCCLayouts().getChild (0)[halvane::MidiCCManager::nameProperty].toString(), "My Keys");
    EXPECT_EQ (controllersOf (cc.getCCLayouts().getChild (0)), (std::vector<int> { 10, 11 }));

    // An extension in other letters still counts as one. Were ".hvcc" added again, the map would
    // be called "Second.HVCC".
    ASSERT_TRUE (cc.saveMappingAs (mapFolder.getChildFile ("Second.HVCC")).wasOk());
    EXPECT_EQ (cc.getMappingTree()[halvane::MidiCCManager::nameProperty].toString(), "Second");
    EXPECT_EQ (cc.getCCLayouts().getNumChildren(), 2);
}

TEST_F (MidiCCManagerFilesTest, SaveAsReportsAFailureAndKeepsTheLiveMapsName)
{
    auto& cc = makeManager();
    cc.replaceMappingTree (makeMap ({ { "Pan", 10 } }));
    // Gives the live map a known name, so that a rename made before the write has succeeded would
    // be noticed.
    cc.getMappingTree().setProperty (halvane::MidiCCManager::nameProperty, "Before", nullptr);

    // A file where the folder should be: nothing can be written below it (also as root).
    const auto blocked = home.getFolder().getChildFile ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("not a folder"));
    // A folder with the target's own name makes the write fail although its parent is usable, so
    // the two targets fail for different reasons.
    ASSERT_TRUE (mapFolder.getChildFile ("Taken.hvcc").createDirectory().wasOk());

    for (const auto& target : { blocked.getChildFile ("Keys.hvcc"), mapFolder.getChildFile ("Taken.hvcc") })
    {
        EXPECT_TRUE (cc.saveMappingAs (target).failed()) << target.getFullPathName();
        EXPECT_EQ (cc.getMappingTree()[halvane::MidiCCManager::nameProperty].toString(), "Before");
    }
    // The folder called "Taken.hvcc" has the right extension but is no map, so it is not listed
    // either.
    EXPECT_EQ (cc.getCCLayouts().getNumChildren(), 0);
}

// The two files share a name but differ in their controller, 5 in the stored map and 9 in the
// imported one, so the numbers tell which content ended up where.
TEST_F (MidiCCManagerFilesTest, ImportCopiesTheFileAndNeverReplacesAStoredMapOfTheSameName)
{
    const auto stored = writeMap (mapFolder.getChildFile ("Set.hvcc"), makeMap ({ { "Pan", 5 } }));
    const auto source = writeMap (elsewhere.getChildFile ("Set.hvcc"), makeMap ({ { "Pan", 9 } }));
    auto& cc = makeManager();

    // An empty string means success; a failure returns the text for the user.
    EXPECT_EQ (cc.importMappingFile (source), juce::String());
    EXPECT_TRUE (source.existsAsFile()) << "the user's file stays where it was";
    EXPECT_EQ (controllersOf (cc.readMappingFile (stored)), (std::vector<int> { 5 })) << "the stored map is untouched";

    const auto copy = mapFolder.getChildFile ("Set (2).hvcc");
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_EQ (controllersOf (cc.readMappingFile (copy)), (std::vector<int> { 9 }));
    // The name follows the copy's file name, so the two maps can be told apart in the list.
    EXPECT_EQ (cc.readMappingFile (copy)[halvane::MidiCCManager::nameProperty].toString(), "Set (2)");
    EXPECT_EQ (cc.getCCLayouts().getNumChildren(), 2) << "the import is listed at once";
    EXPECT_EQ (cc.getMappingTree().getNumChildren(), 0) << "importing does not change the live map";

    // The same file again, and a file already in the folder: nothing new.
    EXPECT_EQ (cc.importMappingFile (stored), juce::String());
    const auto fresh = writeMap (elsewhere.getChildFile ("Fresh.hvcc"), makeMap ({ { "Pan", 1 } }));
    EXPECT_EQ (cc.importMappingFile (fresh), juce::String());
    // The second import finds a stored file with the same content and adds nothing, so no "Fresh
    // (2).hvcc" appears.
    EXPECT_EQ (cc.importMappingFile (fresh), juce::String());
    EXPECT_TRUE (fresh.existsAsFile());
    EXPECT_TRUE (mapFolder.getChildFile ("Fresh.hvcc").hasIdenticalContentTo (fresh)) << "a plain import is a byte copy";
    // Set, Set (2) and Fresh.
    EXPECT_EQ (mapFolder.findChildFiles (juce::File::findFiles, false, "*").size(), 3);
}

TEST_F (MidiCCManagerFilesTest, ImportRefusesInvalidFilesAndReportsACopyThatFailsWithTheExactTexts)
{
    auto& cc = makeManager();
    // Differs from the accepted instrument only in its first letter: the comparison is
    // case-sensitive, unlike that of the file extension.
    const auto otherInstrument = writeMap (elsewhere.getChildFile ("Other.hvcc"), makeMap ({ { "Pan", 1 } }, "osmira"));
    const auto corrupt = elsewhere.getChildFile ("Corrupt.hvcc");
    ASSERT_TRUE (corrupt.replaceWithText ("this is no controller map"));
    // The content is a valid map; the extension alone makes it unacceptable.
    const auto noExtension = writeMap (elsewhere.getChildFile ("Map.xml"), makeMap ({ { "Pan", 1 } }));

    for (const auto& source : { otherInstrument, corrupt, noExtension, elsewhere.getChildFile ("missing.hvcc") })
        EXPECT_EQ (cc.importMappingFile (source), "Invalid mapping file.") << source.getFileName();

    for (const auto& source : { otherInstrument, corrupt, noExtension })
        EXPECT_TRUE (source.existsAsFile());
    // The source is checked before the folder is created, so a refused import leaves nothing
    // behind.
    EXPECT_FALSE (mapFolder.exists());

    // The map folder cannot be made.
    const auto valid = writeMap (elsewhere.getChildFile ("Valid.hvcc"), makeMap ({ { "Pan", 1 } }));
    ASSERT_TRUE (mapFolder.replaceWithText ("a file where the folder should be"));
    // The source is valid and only the copy fails, hence a different text from the one for a bad
    // file.
    EXPECT_EQ (cc.importMappingFile (valid), "Failed to import file.");
    EXPECT_TRUE (valid.existsAsFile());
}

TEST_F (MidiCCManagerFilesTest, ImportCreatesAMissingMapFolder)
{
    auto& cc = makeManager();
    const auto source = writeMap (elsewhere.getChildFile ("Keys.hvcc"), makeMap ({ { "Pan", 1 } }));
    ASSERT_FALSE (mapFolder.exists());
    EXPECT_EQ (cc.importMappingFile (source), juce::String());
    EXPECT_EQ (cc.getCCLayouts().getNumChildren(), 1);
}

// Follows one load through listeners, learning, the published map and undo. The live map has five
// entries and the chosen one three, so the load must remove the old entries as well as add new
// ones.
TEST_F (MidiCCManagerFilesTest, ChoosingAStoredMapReplacesTheMappingsAsOneUndoStepAndKeepsLearning)
{
    writeMap (mapFolder.getChildFile ("Three.hvcc"), makeMap ({ { "Pan", 1 }, { "Switch", 2 }, { "MasterVolume", 3 } }));
    auto& cc = makeManager();
    // A to D match no parameter, but a map may hold such ids and they are announced and restored
    // like the others.
    cc.replaceMappingTree (makeMap ({ { "A", 10 }, { "B", 11 }, { "C", 12 }, { "D", 13 }, { "Pan", 14 } }));
    cc.setLearnEnabled (true);
    cc.setLearnParameter ("Switch");
    // Puts the unrelated edit in a transaction of its own. If the load joined that transaction,
    // undoing the load would take the edit back too.
    undoManager.beginNewTransaction();
    state.state.setProperty ("unrelated", 1, &undoManager); // an unrelated edit before
    Recorder recorder;
    cc.addListener (&recorder);

    cc.loadMappingFromList (0);
    EXPECT_EQ (recorder.removed, juce::StringArray ({ "Pan", "D", "C", "B", "A" })) << "removed from the last";
    EXPECT_EQ (recorder.assigned, juce::StringArray ({ "Pan:1", "Switch:2", "MasterVolume:3" }));
    EXPECT_TRUE (cc.isLearning());
    EXPECT_TRUE (cc.isLearnParameter ("Switch"));
    EXPECT_EQ (cc.getMappingTree()[halvane::MidiCCManager::nameProperty].toString(), "Three") << "a map without a name is listed under its file's";

    // Learning has to be off for the controller to move Pan. Switching it off is an undo step
    // itself, which is why two undos are needed to get back to the old map.
    cc.setLearnEnabled (false);
    cc.handleControllerMessage (1, 1, 127);
    EXPECT_EQ (state.getParameter ("Pan")->getValue(), 1.0f) << "the chosen map drives the audio thread";

    undoManager.undo(); // learn off
    undoManager.undo(); // the chosen map
    EXPECT_EQ (controllersOf (cc.getMappingTree()), (std::vector<int> { 10, 11, 12, 13, 14 }));
    EXPECT_EQ ((int) state.state["unrelated"], 1) << "the edit before stays";

    recorder.removed.clear();
    // The list has a single entry, so 1 is just past its end and -1 just before its start.
    cc.loadMappingFromList (1);
    cc.loadMappingFromList (-1);
    EXPECT_TRUE (recorder.removed.isEmpty()) << "an index outside the list does nothing";
    cc.removeListener (&recorder);
}
