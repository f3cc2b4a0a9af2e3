// Damaged, odd and left-over files in the instrument's own folders, one fixture per case: the
// instrument starts without hanging, mends what it can, names the damage in a notice for the editor,
// and loses no file of the user's.

#include "HV_Shared_Lib/midi/MidiMapFile.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "patches/LibraryManager.h"
#include "patches/PatchFormat.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include "../ptb/PatchFixtures.h"
#include "ContentChecksum.h"
#include "HostileFiles.h"
#include "TestHome.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace osmira::testing::damaged_files
{

namespace
{
// Every wait of these tests is bounded by this: no start, update or shutdown may take longer.
constexpr int limitMs = 2000;

// What a case spoils. The first three stand for one file each, which targetFile() finds; leftovers
// stands for a set of files that plantLeftovers() writes, so it has no path of its own.
enum class Target
{
    metadataLibrary,
    layerLibrary,
    propsFile,
    leftovers
};

// The state damage() puts a store in. All but none and readOnly destroy the good content; readOnly
// keeps it and takes away the right to write, so the test expects the settings to survive there.
enum class Damage
{
    none,
    truncated,
    garbage,
    empty,
    wrongRoot,
    fifo,
    folder,
    readOnly
};

// One row of the table below and one run of the test. The notice is searched for as a part of the
// whole text, so it need not start where the message starts.
struct Case
{
    // Also becomes the test's name once all but letters and digits are dropped, so two names must
    // still differ after that.
    const char* name;
    Target target;
    Damage damage;
    const char* notice; // the part of the notice that names the damage ("" for none)
};

// Truncated, garbage and wrong-root files share the reason "it is damaged", while an empty file, a
// FIFO and a folder each have their own. A new kind of damage needs a row per target, a branch in
// damage() and a look at the exceptions in the test's later checks.
const Case cases[] = {
    { "metadata library truncated", Target::metadataLibrary, Damage::truncated, "The patch library could not be read (it is damaged)" },
    { "metadata library garbage", Target::metadataLibrary, Damage::garbage, "The patch library could not be read (it is damaged)" },
    { "metadata library empty", Target::metadataLibrary, Damage::empty, "The patch library could not be read (it is empty)" },
    { "metadata library wrong root", Target::metadataLibrary, Damage::wrongRoot, "The patch library could not be read (it is damaged)" },
    { "metadata library FIFO", Target::metadataLibrary, Damage::fifo, "The patch library could not be read (it is not a regular file)" },
    { "metadata library folder", Target::metadataLibrary, Damage::folder, "The patch library could not be read (a folder is in its place)" },
    { "layer library truncated", Target::layerLibrary, Damage::truncated, "The layer library could not be read (it is damaged)" },
    { "layer library garbage", Target::layerLibrary, Damage::garbage, "The layer library could not be read (it is damaged)" },
    { "layer library empty", Target::layerLibrary, Damage::empty, "The layer library could not be read (it is empty)" },
    { "layer library wrong root", Target::layerLibrary, Damage::wrongRoot, "The layer library could not be read (it is damaged)" },
    { "layer library FIFO", Target::layerLibrary, Damage::fifo, "The layer library could not be read (it is not a regular file)" },
    { "layer library folder", Target::layerLibrary, Damage::folder, "The layer library could not be read (a folder is in its place)" },
    { "props truncated", Target::propsFile, Damage::truncated, "could not be read (it is damaged), so the MIDI controller mappings" },
    { "props garbage", Target::propsFile, Damage::garbage, "could not be read (it is damaged), so the MIDI controller mappings" },
    { "props empty", Target::propsFile, Damage::empty, "could not be read (it is empty)" },
    { "props wrong root", Target::propsFile, Damage::wrongRoot, "could not be read (it is damaged)" },
    { "props FIFO", Target::propsFile, Damage::fifo, "could not be read (it is not a regular file)" },
    { "props folder", Target::propsFile, Damage::folder, "could not be read (a folder is in its place)" },
    { "props read-only", Target::propsFile, Damage::readOnly, "cannot be saved to" },
    { "leftovers of interrupted saves", Target::leftovers, Damage::none, "" },
};

/** Runs the message loop until the condition holds or the limit has passed. */
template <typename Condition>
bool pumpUntil (Condition condition, int milliseconds)
{
    // The limit is a point in time, not a number of rounds, so slow message handlers use it up
    // too.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // The loop runs in slices of 5 ms, so the condition is looked at again soon after a message
    // may have changed it.
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    // Asked once more, so a condition that came true during the last slice still counts as met.
    return condition();
}

/** Every file below a folder (hidden ones too), by path, with its checksum or kind. */
std::map<juce::String, juce::String> checksums (const juce::File& folder)
{
    // Keyed by full path, so two snapshots can be compared as whole maps: a file that was added,
    // removed or changed makes them unequal.
    std::map<juce::String, juce::String> result;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        result[entry.getFile().getFullPathName()] = fileContentChecksum (entry.getFile());

    return result;
}

// Gives each case its own home with five patches, good libraries and a props file, all made in the
// constructor. The test then damages one store, takes a snapshot, starts and stops the instrument
// and compares. The helpers that start, wait and stop put the time limit on every step.
class PluginProcessorDamagedFilesTest : public ::testing::TestWithParam<Case>
{
protected:
    PluginProcessorDamagedFilesTest()
    {
        const auto& folders = osmira::getDataFolders();
        factory = folders.getFactoryFolder().getChildFile ("Patches");
        user = folders.getUserPatchFolder();
        data = folders.getUserDataFolder();
        props = data.getChildFile ("props.halvane");

        auto init = makePatch ("Init", "Factory");
        // Both tests that write this patch expect it to be the current one straight after a start.
        init.getChildWithName (ids::metadata).setProperty (ids::alpha, 1, nullptr);
        writePatch (factory, "Init", init);
        // Three factory patches, counting Init, and two user patches make the 5 that the test
        // counts in the library.
        writePatch (factory, "Bass", "Factory");
        writePatch (factory, "Lead", "Factory");
        writePatch (user, "Pad", "User");
        writePatch (user, "Keys", "User");

        // A first start writes good libraries; the props file holds one user setting to lose or keep.
        {
            auto first = startInstrument();
            // The update has to end before the instrument closes; otherwise the libraries might
            // not be written yet and damage() would have no good file to spoil.
            waitForLibrary (*first);
            stopInstrument (std::move (first));
        }

        // Written after the first instrument has closed, so that instance cannot write over it.
        // The 0.75 differs from the 0.5 the test expects when the settings are lost, so the two
        // outcomes can be told apart.
        juce::ValueTree stored ("props");
        stored.appendChild (juce::ValueTree ("userSettings", { { "scaleFactor", 0.75 } }), nullptr);
        // A fatal ASSERT cannot be used in a constructor, so a failure here is recorded and the
        // body goes on.
        EXPECT_TRUE (halvane::saveCompressedValueTree (stored, props).wasOk());
    }

    std::unique_ptr<PluginProcessor> startInstrument()
    {
        const ScopedWatchdog watchdog (limitMs, "starting the instrument");
        // The object is complete before the watchdog goes out of scope, so the limit covers the
        // whole construction.
        return std::make_unique<PluginProcessor>();
    }

    // Runs the message loop while it waits. A timeout is recorded as a failure but does not end
    // the test, so the checks after it still run and show how far the update came.
    void waitForLibrary (PluginProcessor& processor)
    {
        EXPECT_TRUE (pumpUntil ([&] { return ! processor.getPatchManager().isUpdatingLibrary(); }, limitMs))
            << "the library update did not end within " << limitMs << " ms";
    }

    void stopInstrument (std::unique_ptr<PluginProcessor> processor)
    {
        const ScopedWatchdog watchdog (limitMs, "closing the instrument");
        // Destroyed by hand while the watchdog is alive: a parameter outlives the function's local
        // variables, so leaving it to the end would put the destructor outside the limit.
        processor.reset();
    }

    // Gives an empty File for leftovers, which the test does not pass to damage().
    juce::File targetFile (Target target) const
    {
        switch (target)
        {
            case Target::metadataLibrary: return osmira::getPatchMetadataLibraryFile();
            case Target::layerLibrary: return osmira::getLayerLibraryFile();
            case Target::propsFile: return props;
            case Target::leftovers: break;
        }

        return {};
    }

    // Reads the good content first, since most branches delete or replace the file. The ASSERTs in
    // here leave this function and not the test that called it.
    void damage (const juce::File& file, Damage kind)
    {
        juce::MemoryBlock good;
        file.loadFileAsData (good);

        switch (kind)
        {
            case Damage::truncated:
                // Half of a tiny file could be next to nothing, and the case would then test an
                // empty file instead of a cut one. A file of 200 bytes keeps its first 100.
                ASSERT_GT (good.getSize(), 8u);
                ASSERT_TRUE (file.replaceWithData (good.getData(), good.getSize() / 2));
                break;
            case Damage::garbage:
            {
                // The fixed seed gives the same noise in every run, and the block has the good
                // file's size, so the content alone is wrong.
                juce::Random random (4711);
                juce::MemoryBlock noise (good.getSize());
                random.fillBitsRandomly (noise.getData(), noise.getSize());
                ASSERT_TRUE (file.replaceWithData (noise.getData(), noise.getSize()));
                break;
            }
            case Damage::empty: ASSERT_TRUE (file.deleteFile() && file.create().wasOk()); break;
            // The file can be unpacked and parsed without error here; the type of its root is all
            // that is wrong.
            case Damage::wrongRoot: ASSERT_TRUE (halvane::saveCompressedValueTree (juce::ValueTree ("something_else"), file).wasOk()); break;
            case Damage::fifo: ASSERT_TRUE (file.deleteFile() && hostile::make (hostile::Special::fifo, file)); break;
            case Damage::folder:
                ASSERT_TRUE (file.deleteFile() && hostile::make (hostile::Special::folder, file));
                // Something of the user's inside the folder shows later whether the instrument
                // emptied or replaced it.
                ASSERT_TRUE (file.getChildFile ("inside.txt").replaceWithText ("the user's"));
                break;
            // Mode 0444 lets everyone read and no one write, and the content stays whole.
            case Damage::readOnly: ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0); break;
            case Damage::none: break;
        }
    }

    /** Leftovers of saves killed mid-write, next to files that only look like them. */
    void plantLeftovers()
    {
        // Leftovers and look-alikes both get this time, an hour back, so their age cannot tell
        // them apart.
        const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
        const auto config = osmira::getDataFolders().getUserConfigFolder();

        // Two patterns of names appear here: a hidden file with hex digits before ".tmp", and
        // "_temp" with hex digits before the normal extension. They are spread over the patch,
        // data, config and MIDI map folders, so a clean-up that misses one folder fails.
        for (const auto& file : { user.getChildFile (".Pad.xml.9c0de2b4a677.tmp"), factory.getChildFile (".Bass.xml.1f3a.tmp"),
                                  data.getChildFile ("props_temp5e1f2a3b.halvane"), data.getChildFile ("PTB_md_lib_temp77.halvane"),
                                  config.getChildFile ("Osmira_temp1a2b.settings"),
                                  halvane::getMidiMapFolder (osmira::getDataFolders()).getChildFile (".Live.hvcc.ab12.tmp") })
        {
            // Some of these folders may not exist yet, and the write below needs them.
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (file.replaceWithText ("half a save"));
            ASSERT_TRUE (file.setLastModificationTime (old));
            leftovers.add (file);
        }

        // A real patch named like a temporary file, and hidden files that are no leftovers.
        lookAlikes.add (writePatch (user, "Pad_temp1a2b", "User"));
        // Near misses: "notes" stands where the leftovers have hex digits, and the next name goes
        // on with ".bak" after the pattern.
        lookAlikes.add (user.getChildFile (".Pad.xml.notes.tmp"));
        lookAlikes.add (data.getChildFile ("props_temp5e1f2a3b.halvane.bak"));

        for (const auto& file : lookAlikes)
        {
            // The patch added first already exists and has to stay a readable patch, as the
            // library is expected to count it; the other two get a line of text.
            if (! file.existsAsFile())
                ASSERT_TRUE (file.replaceWithText ("the user's"));
            ASSERT_TRUE (file.setLastModificationTime (old));
        }
    }

    // Joins title and message, so the text a case looks for may be in either of them.
    juce::StringArray noticeTexts (PluginProcessor& processor)
    {
        juce::StringArray texts;
        for (const auto& notice : processor.getUserNotices().takePending())
            texts.add (notice.title + ": " + notice.message);
        return texts;
    }

    // Members are set up before the constructor's body runs, so the home is in place when the body
    // asks for the data folders. As the first member it is also destroyed last.
    ScopedTestHome home;
    juce::File factory, user, data, props;
    juce::Array<juce::File> leftovers, lookAlikes;
};

// The order matters: damage, snapshot, start, wait, read the notices, check the libraries, stop,
// second snapshot. What the instrument writes while closing is thus part of the comparison.
TEST_P (PluginProcessorDamagedFilesTest, StartsMendsSaysWhatAndLosesNoUserFile)
{
    const auto& c = GetParam();
    const auto file = targetFile (c.target);

    if (c.target == Target::leftovers)
        plantLeftovers();
    else
        damage (file, c.damage);

    // Taken after the damage, so "unchanged" and "same content" below refer to the damaged bytes
    // and not to the good ones they replaced.
    const auto before = checksums (home.getFolder());
    auto patchesBefore = checksums (user);
    // The leftovers in the user folder are meant to go, so they are taken out of what that folder
    // must still hold.
    for (const auto& leftover : leftovers)
        patchesBefore.erase (leftover.getFullPathName());

    // The look-alike patch is a patch like any other.
    const int numPatches = 5 + (c.target == Target::leftovers ? 1 : 0);

    auto processor = startInstrument();
    EXPECT_EQ (processor->getPatchManager().getCurrentPatchName(), "Init") << "the initial patch loads without waiting for a scan";
    waitForLibrary (*processor);

    // The message is named.
    const auto notices = noticeTexts (*processor);
    if (juce::String (c.notice).isNotEmpty())
    {
        // Counts matching notices instead of comparing the list, so other notices may come with
        // it, but the damage itself has to be named exactly once. A case without a text allows no
        // notice at all.
        const auto naming = std::count_if (notices.begin(), notices.end(), [&] (const juce::String& text) { return text.contains (c.notice); });
        EXPECT_EQ (naming, 1) << c.name << ": said once:\n" << notices.joinIntoString ("\n");
    }
    else
        EXPECT_TRUE (notices.isEmpty()) << notices.joinIntoString ("\n");

    // The libraries are whole again.
    auto* library = processor->getPatchManager().getLibraryManager();
    ASSERT_NE (library, nullptr);
    EXPECT_EQ (library->getLibrary().getNumChildren(), numPatches) << c.name;
    // Every patch has two layers, so 5 patches give 10 entries, and the 6 of the leftovers case
    // give 12.
    EXPECT_EQ (library->getLayerLibrary().getNumChildren(), 2 * numPatches) << c.name;

    // A read-only props file can still be read, so it keeps the stored 0.75; every other damage to
    // it brings back 0.5. Damage to the libraries must not touch the settings.
    const bool settingsLost = c.target == Target::propsFile && c.damage != Damage::readOnly;
    EXPECT_DOUBLE_EQ ((double) processor->getUserSettings().getProperty ("scaleFactor"), settingsLost ? 0.5 : 0.75);

    stopInstrument (std::move (processor));

    // No user file lost: every file there before is there still, unchanged, or kept beside as a
    // backup with the same content; only the instrument's own stores and leftovers may change.
    const auto after = checksums (home.getFolder());
    // These three may change their content, but they still have to exist or have a backup.
    const std::set<juce::String> ownStores { osmira::getPatchMetadataLibraryFile().getFullPathName(),
                                             osmira::getLayerLibraryFile().getFullPathName(), props.getFullPathName() };

    // Each earlier path ends in one of three ways: a leftover must be gone, a file still in place
    // must be unchanged or one of the own stores, and anything else needs a backup.
    for (const auto& [path, sum] : before)
    {
        const juce::File original (path);

        if (leftovers.contains (original))
        {
            EXPECT_FALSE (original.exists()) << "leftover still there: " << path;
            continue;
        }

        if (after.count (path) > 0 && (after.at (path) == sum || ownStores.count (path) > 0))
            continue;

        // The suffix goes after the full name, so props.halvane is looked for as
        // props.halvane.bak, with the checksum it had before the start.
        const auto backup = original.getSiblingFile (original.getFileName() + ".bak");
        EXPECT_TRUE (after.count (backup.getFullPathName()) > 0 && after.at (backup.getFullPathName()) == sum)
            << c.name << ": " << path << " was lost";
    }

    // Stricter than the loop above: equal maps also rule out new files, so not even a backup may
    // appear among the user's patches.
    EXPECT_EQ (checksums (user), patchesBefore) << "user patches are never touched";

    if (c.target == Target::propsFile)
    {
        // The user's props file, unreadable as it is, is kept beside with its content.
        if (c.damage != Damage::readOnly && c.damage != Damage::folder)
            EXPECT_EQ (fileContentChecksum (props.getSiblingFile ("props.halvane.bak")), before.at (props.getFullPathName())) << c.name;

        // The folder case takes neither branch, as no file can be written where a folder stands;
        // its content is checked below.
        if (c.damage == Damage::readOnly)
            EXPECT_EQ (after.at (props.getFullPathName()), before.at (props.getFullPathName())) << "a read-only file stays as it is";
        else if (c.damage != Damage::folder)
            EXPECT_TRUE (halvane::loadCompressedValueTree (props).hasType ("props")) << "a fresh props file was written";
    }

    // Holds for all three stores: the path must still be a folder, with the text that damage() put
    // there.
    if (c.damage == Damage::folder)
        EXPECT_EQ (file.getChildFile ("inside.txt").loadFileAsString(), "the user's");

    // The list is filled in the leftovers case alone; in the others this loop has nothing to do.
    for (const auto& lookAlike : lookAlikes)
        EXPECT_TRUE (lookAlike.existsAsFile()) << lookAlike.getFullPathName();

    // Mended, so the next start has nothing to say (a folder or a read-only file stays as the user left it).
    if (c.damage != Damage::folder && c.damage != Damage::readOnly)
    {
        // Starts in the same home, on the files the first run left behind. No notice at all is
        // accepted now, so damage that was reported but not repaired fails here.
        auto next = startInstrument();
        waitForLibrary (*next);
        EXPECT_EQ (noticeTexts (*next), juce::StringArray()) << c.name;
        EXPECT_EQ (next->getPatchManager().getLibrary()->getLibrary().getNumChildren(), numPatches) << c.name;
        stopInstrument (std::move (next));
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, PluginProcessorDamagedFilesTest, ::testing::ValuesIn (cases),
                          [] (const ::testing::TestParamInfo<Case>& info)
                          {
                              // GoogleTest takes no spaces or hyphens in these names: "props
                              // read-only" becomes "propsreadonly".
                              return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                  .toStdString();
                          });

} // namespace

// A first start, with special files named like patches in User Patches: the construction reads no
// patch folder (it returns with an empty list and an update pending), and the update lists the
// patches and names what it could not read.
TEST (PluginProcessorStartup, TheConstructionReadsNoPatchFolderAndTheUpdateListsThemAfterwards)
{
    ScopedTestHome home;
    const auto& folders = osmira::getDataFolders();
    const auto user = folders.getUserPatchFolder();
    auto init = makePatch ("Init", "Factory");
    init.getChildWithName (ids::metadata).setProperty (ids::alpha, 1, nullptr);
    writePatch (folders.getFactoryFolder().getChildFile ("Patches"), "Init", init);
    // With Init this makes two readable patches, the number expected once the update has ended.
    writePatch (user, "Pad", "User");

    // Special files that a plain read could hang on: opening a FIFO waits for a writer, and
    // /dev/zero has no end. Slashes and spaces are dropped from the description to make a file
    // name, which gives linktodevzero.xml.
    for (const auto kind : { hostile::Special::fifo, hostile::Special::linkToZero })
        ASSERT_TRUE (hostile::make (kind, user.getChildFile (juce::String (hostile::describe (kind)).removeCharacters ("/ ") + ".xml")));

    std::unique_ptr<PluginProcessor> processor;
    {
        // The inner scope ends the watchdog with the construction, so the checks and the update
        // below are not counted in.
        const ScopedWatchdog watchdog (limitMs, "starting the instrument beside special files");
        processor = std::make_unique<PluginProcessor>();
    }

    auto& patchManager = processor->getPatchManager();
    EXPECT_EQ (patchManager.getCurrentPatchName(), "Init") << "the initial patch is read directly";
    // These two checks have to come before pumpUntil(), while the update is still pending; once it
    // has ended they would fail.
    EXPECT_TRUE (patchManager.isUpdatingLibrary());
    EXPECT_EQ (patchManager.getLibrary()->getLibrary().getNumChildren(), 0) << "no folder was listed during the construction";

    EXPECT_TRUE (pumpUntil ([&] { return ! patchManager.isUpdatingLibrary(); }, limitMs));
    EXPECT_EQ (patchManager.getLibrary()->getLibrary().getNumChildren(), 2);

    juce::StringArray unreadable;
    for (const auto& [file, reason] : patchManager.getLibrary()->unreadableFiles)
        unreadable.add (file.getFileName() + ": " + reason);
    // A folder is listed in no fixed order, so the names are sorted before the comparison. Case
    // counts in this sort, which puts "FIFO" before "linktodevzero".
    unreadable.sort (false);
    EXPECT_EQ (unreadable, (juce::StringArray { "FIFO.xml: it is not a regular file", "linktodevzero.xml: it is not a regular file" }));

    const ScopedWatchdog watchdog (limitMs, "closing the instrument");
    processor.reset();
}

namespace
{
// An empty variable counts as one that is not set. Text that does not start with a number gives 0
// and not the fallback.
int readEnvironment (const char* name, int fallback)
{
    const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
    return text.isNotEmpty() ? text.getIntValue() : fallback;
}

double secondsSince (juce::int64 startTicks)
{
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
}
} // namespace

/** Benchmark, not run by default (speed is not a test verdict). Run with
    --gtest_also_run_disabled_tests --gtest_filter='*StartupBenchmark*'; OSMIRA_STARTUP_PATCHES (10000)
    and OSMIRA_SCAN_PARAMETERS_PER_LAYER (600) choose the user folder. Prints how long the processor's
    construction takes and how long the background update then runs, on a first start (no library
    file), a second start, and a second start with a FIFO named like a patch in the user folder; and,
    for comparison, the synchronous rescan and library load that construction used to run itself. */
TEST (PluginProcessorStartup, DISABLED_StartupBenchmark)
{
    ScopedTestHome home;
    const auto count = readEnvironment ("OSMIRA_STARTUP_PATCHES", 10000);
    const auto parametersPerLayer = readEnvironment ("OSMIRA_SCAN_PARAMETERS_PER_LAYER", 600);
    const auto user = osmira::getDataFolders().getUserPatchFolder();

    for (int i = 0; i < count; ++i)
    {
        // The patches are spread over 40 collections by remainder: patch 85 goes to Collection 5,
        // both in its metadata and as its folder.
        const auto text = makePatch ("Patch " + juce::String (i), "Collection " + juce::String (i % 40), parametersPerLayer).createXml()->toString();
        const auto file = user.getChildFile ("Collection " + juce::String (i % 40)).getChildFile ("Patch " + juce::String (i) + ".xml");
        file.getParentDirectory().createDirectory();
        writeWithoutSync (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // Runs one start and times its two parts apart. Each call finds the files the one before left,
    // so the order of the calls below decides which is the first start and which the second.
    const auto start = [&] (const char* what)
    {
        const auto constructionStart = juce::Time::getHighResolutionTicks();
        std::unique_ptr<PluginProcessor> processor;
        {
            const ScopedWatchdog watchdog (limitMs, what);
            processor = std::make_unique<PluginProcessor>();
        }
        const auto construction = secondsSince (constructionStart);
        const auto updateStart = juce::Time::getHighResolutionTicks();
        // Ten minutes instead of limitMs, as thousands of patches have to be read here and the
        // time is printed, not judged.
        EXPECT_TRUE (pumpUntil ([&] { return ! processor->getPatchManager().isUpdatingLibrary(); }, 600000));
        const auto update = secondsSince (updateStart);
        // The same count is expected in the third run too: the FIFO must neither be listed nor
        // keep real patches out.
        EXPECT_EQ (processor->getPatchManager().getLibrary()->getLibrary().getNumChildren(), count);
        std::cout << what << ": construction " << construction << " s, background update " << update << " s" << std::endl;
        // Closed after both times are taken, so the destructor is in neither of them.
        processor.reset();
    };

    start ("first start (no library file)");
    start ("second start (library file present)");

    ASSERT_TRUE (hostile::make (hostile::Special::fifo, user.getChildFile ("Stuck.xml")));
    start ("second start with a FIFO named Stuck.xml in User Patches");

    // What construction did before, for comparison: the first start scanned the folders itself, a
    // later one loaded the library file.
    auto processor = std::make_unique<PluginProcessor>();
    // The background update has to be over first, or it would run beside the timed rescan and
    // distort it.
    pumpUntil ([&] { return ! processor->getPatchManager().isUpdatingLibrary(); }, 600000);
    ASSERT_TRUE (user.getChildFile ("Stuck.xml").deleteFile());
    // Without the FIFO and the library file, the rescan meets the state of a plain first start.
    ASSERT_TRUE (osmira::getPatchMetadataLibraryFile().deleteFile());
    auto scanStart = juce::Time::getHighResolutionTicks();
    processor->getPatchManager().rescanLibrary();
    const auto scan = secondsSince (scanStart);
    scanStart = juce::Time::getHighResolutionTicks();
    processor->getPatchManager().getLibrary()->loadLibrary();
    const auto load = secondsSince (scanStart);
    std::cout << "synchronous rescan as the first construction ran it: " << scan << " s; library file load as a later one ran it: "
              << load << " s" << std::endl;
}
} // namespace osmira::testing::damaged_files
