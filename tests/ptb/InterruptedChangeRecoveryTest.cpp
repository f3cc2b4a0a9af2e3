// Collection renames and deletions killed part-way, for real: a child process (the collection worker)
// renames or deletes a collection of 60 patches and is killed with SIGKILL at a chosen step; then the
// instrument starts again, and nothing may be left half done: no collection split between two
// names, no temporary file, no trash record whose file never moved, no patch lost.
//
// CI kills at a few steps; OSMIRA_COLLECTION_KILLS=<n> runs n kills at seeded random steps of each
// operation and prints the counts of every leftover (the figures of a run by hand). In-process cases
// cover what a start finds besides: changes of another instance still under way, files changed
// since, and files that cannot be finished.

#include "HV_Shared_Lib/ptb/InterruptedChangeRecovery.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/utils/SafeFileWriter.h"

#include "ContentChecksum.h"
#include "PatchFixtures.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace osmira::testing;

constexpr int collectionSize = 60;
const juce::String collection { "Coll" }, renamed { "Renamed" }, other { "Other" };

/** One run of the worker: its output and how it ended. */
struct WorkerRun
{
    juce::String output;
    bool stopped = false; // it reached the step it was to stop at (and was killed there)
    int exitCode = -1;
};

/** A private home laid out as the instrument lays out its folders, with the collection to change. */
class KilledHome
{
public:
    KilledHome()
    {
        const auto product = juce::String ("Halvane/Osmira");
        userPatches = root().getChildFile ("documents").getChildFile (product).getChildFile ("User Patches");
        dataFolder = root().getChildFile ("config").getChildFile (product).getChildFile ("Data");
        trash = root().getChildFile ("xdg-data/Trash");

        // An empty factory folder of its own, so no installed factory data is listed.
        root().getChildFile ("share").getChildFile (product).getChildFile ("Patches").createDirectory();
        userPatches.createDirectory();

        for (int i = 1; i <= collectionSize; ++i)
            writePatch (userPatches, patchName (i), collection);

        for (int i = 1; i <= 5; ++i)
            writePatch (userPatches, other + " " + juce::String (i), other);

        for (const auto& file : userPatches.findChildFiles (juce::File::findFiles, false, "*.xml"))
            checksums[file.getFileName()] = checksum (file);
    }

    static juce::String patchName (int i) { return collection + " " + juce::String (i).paddedLeft ('0', 3); }

    const juce::File& root() const { return home.getFolder(); }

    /** Runs the worker with these arguments in this home, stopping at `stopAt` ("patch:30") when given. */
    WorkerRun runWorker (const juce::StringArray& arguments, const juce::String& stopAt = {}) const
    {
        juce::StringArray command { "env", "OSMIRA_HOME=" + root().getFullPathName(),
                                    "XDG_DATA_HOME=" + root().getChildFile ("xdg-data").getFullPathName(),
                                    "OSMIRA_WORKER_STOP_AT=" + stopAt, OSMIRA_COLLECTION_WORKER };
        command.addArray (arguments);

        WorkerRun run;
        juce::ChildProcess worker;

        if (! worker.start (command, juce::ChildProcess::wantStdOut))
            return run;

        // Waits on what the worker says: it reports the step it stopped at, or it ends. One byte at a
        // time, since a read of more waits until that much has come.
        juce::MemoryOutputStream output;

        for (char byte = 0; worker.readProcessOutput (&byte, 1) == 1;)
        {
            output.writeByte (byte);

            if (byte != '\n')
                continue;

            run.output = output.toString();

            if (stopAt.isNotEmpty() && run.output.contains ("stopped "))
            {
                run.stopped = true;
                worker.kill(); // SIGKILL
                break;
            }
        }

        run.output = output.toString();
        worker.waitForProcessToFinish (120000);
        run.exitCode = (int) worker.getExitCode();
        return run;
    }

    /** How many of the collection's patches each collection name holds, read from the files. */
    std::map<juce::String, int> collectionsOnDisk() const
    {
        std::map<juce::String, int> counts;

        for (int i = 1; i <= collectionSize; ++i)
            if (const auto file = userPatches.getChildFile (patchName (i) + ".xml"); file.existsAsFile())
                if (const auto xml = halvane::ptb::PatchFile::readXml (file))
                    if (const auto* metadata = xml->getChildByName ("metadata"))
                        ++counts[metadata->getStringAttribute ("collection")];

        return counts;
    }

    /** Temporary files of any writer, anywhere in the instrument's folders. */
    juce::StringArray temporaryFiles() const
    {
        juce::StringArray found;

        for (const auto& folder : { userPatches, dataFolder })
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
                if (const auto name = file.getFileName(); halvane::isSafeWriteTemporaryName (name) || name.contains ("_temp"))
                    found.add (file.getFullPathName());

        return found;
    }

    /** Trash records whose file is not in the trash. */
    juce::StringArray orphanTrashRecords() const
    {
        juce::StringArray found;

        for (const auto& record : trash.getChildFile ("info").findChildFiles (juce::File::findFiles, false, "*.trashinfo"))
            if (! trash.getChildFile ("files").getChildFile (record.getFileNameWithoutExtension()).exists())
                found.add (record.getFileName());

        return found;
    }

    /** Patches of the collection that are neither in the user folder nor in the trash, or whose
        sound changed (only the collection may differ). */
    juce::StringArray lostPatches() const
    {
        juce::StringArray lost;

        for (int i = 1; i <= collectionSize; ++i)
        {
            const auto name = patchName (i) + ".xml";
            const auto inPlace = userPatches.getChildFile (name);
            const auto inTrash = trash.getChildFile ("files").getChildFile (name);
            const auto file = inPlace.existsAsFile() ? inPlace : inTrash;

            if (! file.existsAsFile() || soundOf (file) != soundOf (referencePatch (i)))
                lost.add (name);
        }

        return lost;
    }

    /** The patches of the other collection, byte for byte as they were. */
    bool otherCollectionUntouched() const
    {
        for (int i = 1; i <= 5; ++i)
        {
            const auto name = other + " " + juce::String (i) + ".xml";

            if (checksum (userPatches.getChildFile (name)) != checksums.at (name))
                return false;
        }

        return true;
    }

    juce::File userPatches, dataFolder, trash;

private:
    static juce::String checksum (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return contentChecksum (data);
    }

    static juce::ValueTree referencePatch (int i) { return makePatch (patchName (i), collection); }

    static juce::String soundOf (const juce::ValueTree& patch)
    {
        return patch.getChildWithName (halvane::ptb::ids::parameterData).toXmlString();
    }

    static juce::String soundOf (const juce::File& file)
    {
        const auto xml = halvane::ptb::PatchFile::readXml (file);
        return xml != nullptr ? soundOf (halvane::ptb::PatchFile::toTree (*xml)) : juce::String();
    }

    ScopedTestHome home;
    std::map<juce::String, juce::String> checksums;
};

/** What a start found after a kill, in the words of the checks. */
struct Leftovers
{
    bool halfDone = false; // a rename: the files under two names; a deletion: some in the trash, some not
    int temporaryFiles = 0;
    int orphanRecords = 0;
    int lostPatches = 0;
};

/** Counts what `operation` ("rename" or "delete"), killed at `stopAt`, left for the next start,
    checking everything else on the way. A start killed at `startStopAt` (when given) comes between:
    it was finishing the change when it was killed. */
Leftovers killAndStartAgain (const juce::String& operation, const juce::String& stopAt, const juce::String& startStopAt = {})
{
    SCOPED_TRACE (operation + " killed at " + stopAt + (startStopAt.isNotEmpty() ? ", the next start at " + startStopAt : juce::String()));
    KilledHome home;
    const auto arguments = operation == "rename" ? juce::StringArray { "rename", collection, renamed } : juce::StringArray { "delete", collection };

    const auto killed = home.runWorker (arguments, stopAt);
    EXPECT_TRUE (killed.stopped) << killed.output;

    if (startStopAt.isNotEmpty())
    {
        const auto killedStart = home.runWorker ({ "start" }, startStopAt);
        EXPECT_TRUE (killedStart.stopped) << killedStart.output;
    }

    const auto start = home.runWorker ({ "start" });
    EXPECT_EQ (start.exitCode, 0) << start.output;
    EXPECT_TRUE (start.output.contains ("done")) << start.output;

    Leftovers leftovers;
    const auto onDisk = home.collectionsOnDisk();
    const auto numInTrash = home.trash.getChildFile ("files").getNumberOfChildFiles (juce::File::findFiles);
    leftovers.halfDone = onDisk.size() > 1 || (! onDisk.empty() && numInTrash > 0);
    leftovers.temporaryFiles = home.temporaryFiles().size();
    leftovers.orphanRecords = home.orphanTrashRecords().size();
    leftovers.lostPatches = home.lostPatches().size();

    EXPECT_FALSE (leftovers.halfDone) << onDisk.size() << " collection names among the files, " << numInTrash << " files in the trash";
    EXPECT_TRUE (home.temporaryFiles().isEmpty()) << home.temporaryFiles().joinIntoString ("\n");
    EXPECT_TRUE (home.orphanTrashRecords().isEmpty()) << home.orphanTrashRecords().joinIntoString ("\n");
    EXPECT_TRUE (home.lostPatches().isEmpty()) << home.lostPatches().joinIntoString ("\n");
    EXPECT_TRUE (home.otherCollectionUntouched());
    EXPECT_TRUE (start.output.contains ("listed " + other + "=5\n")) << start.output;

    // An interrupted change is finished: what the start lists is what the files say.
    if (operation == "rename")
    {
        EXPECT_EQ (onDisk.count (renamed) > 0 ? onDisk.at (renamed) : 0, collectionSize);
        EXPECT_TRUE (start.output.contains ("listed " + renamed + "=" + juce::String (collectionSize) + "\n")) << start.output;
    }
    else
    {
        EXPECT_TRUE (onDisk.empty());
        EXPECT_EQ (numInTrash, collectionSize);
    }

    EXPECT_FALSE (start.output.contains ("listed " + collection + "=")) << start.output;
    return leftovers;
}

struct KillCase
{
    const char* operation;
    const char* stopAt;
    const char* where;
    const char* startStopAt = "";
};

const KillCase killCases[] = {
    { "rename", "patch:1", "the first file written, not yet in its place" },
    { "rename", "patch:31", "half renamed, the next file written, then the start that finishes it killed too", "patch:10" },
    { "rename", "patch:60", "the last file written, not yet in its place" },
    { "delete", "trash:1", "the first trash record written, its file not yet moved" },
    { "delete", "trash:31", "half deleted, the next record written, then the start that finishes it killed too", "trash:10" },
};

void PrintTo (const KillCase& c, std::ostream* os)
{
    *os << c.operation << " killed at " << c.stopAt << ": " << c.where;
}

class InterruptedChangeKillTest : public ::testing::TestWithParam<KillCase>
{
};
} // namespace

TEST_P (InterruptedChangeKillTest, AChangeKilledPartWayIsFinishedAtTheNextStart)
{
    const auto& c = GetParam();
    SCOPED_TRACE (c.where);
    killAndStartAgain (c.operation, c.stopAt, c.startStopAt);
}

INSTANTIATE_TEST_SUITE_P (InterruptedChangeRecoveryTest, InterruptedChangeKillTest, ::testing::ValuesIn (killCases),
                          [] (const ::testing::TestParamInfo<KillCase>& info)
                          {
                              return juce::String (info.param.operation).toStdString() + "KilledAt"
                                   + juce::String (info.param.stopAt).retainCharacters ("0123456789").toStdString()
                                   + (juce::String (info.param.startStopAt).isNotEmpty() ? "ThenItsStartToo" : "");
                          });

TEST (InterruptedChangeRecoveryTest, KillsAtRandomStepsLeaveNothingHalfDone)
{
    const auto* requested = std::getenv ("OSMIRA_COLLECTION_KILLS");

    if (requested == nullptr)
        GTEST_SKIP() << "set OSMIRA_COLLECTION_KILLS=<runs> for the long form";

    const auto runs = juce::jmax (1, juce::String (requested).getIntValue());
    juce::Random random (53);

    for (const juce::String operation : { "rename", "delete" })
    {
        int halfDone = 0, withTemporaryFiles = 0, withOrphanRecords = 0, withLostPatches = 0;

        for (int run = 0; run < runs; ++run)
        {
            const auto stopAt = juce::String (operation == "rename" ? "patch:" : "trash:") + juce::String (1 + random.nextInt (collectionSize));
            const auto leftovers = killAndStartAgain (operation, stopAt);
            halfDone += leftovers.halfDone ? 1 : 0;
            withTemporaryFiles += leftovers.temporaryFiles > 0 ? 1 : 0;
            withOrphanRecords += leftovers.orphanRecords > 0 ? 1 : 0;
            withLostPatches += leftovers.lostPatches > 0 ? 1 : 0;
        }

        std::printf ("%s killed %d times: half done %d, temporary files %d, orphan trash records %d, patches lost %d\n",
                     operation.toRawUTF8(), runs, halfDone, withTemporaryFiles, withOrphanRecords, withLostPatches);
    }
}

//==============================================================================
namespace
{
using halvane::ptb::CollectionChangeRecord;
using halvane::ptb::InterruptedChangeRecovery;

/** A library over a user folder, and the recovery a product would build over it. */
class RecoveryTest : public ::testing::Test, protected LibraryInHome
{
protected:
    RecoveryTest()
    {
        // The desktop's trash of this test alone.
        previousDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        setenv ("XDG_DATA_HOME", trash.getParentDirectory().getFullPathName().toRawUTF8(), 1);
    }

    ~RecoveryTest() override { setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1); }

    InterruptedChangeRecovery makeRecovery()
    {
        return InterruptedChangeRecovery (library, { {}, { user }, trash },
                                          [this] (const juce::String& title, const juce::String& message) { reports.add (title + ": " + message); });
    }

    /** A record as a change a kill cut short leaves it. */
    void leaveRecord (const CollectionChangeRecord::Change& change)
    {
        CollectionChangeRecord::begin (library.getChangeRecordFolder(), change).leaveUnfinished();
    }

    static juce::String collectionOf (const juce::File& file)
    {
        const auto xml = halvane::ptb::PatchFile::readXml (file);
        return xml != nullptr ? xml->getChildByName ("metadata")->getStringAttribute ("collection") : juce::String();
    }

    int numRecords() const { return library.getChangeRecordFolder().getNumberOfChildFiles (juce::File::findFiles, "*.record"); }

    juce::File trash = home.getFolder().getChildFile ("xdg-data/Trash");
    juce::String previousDataHome;
    juce::StringArray reports;
};
} // namespace

TEST_F (RecoveryTest, ARenameLeftUnfinishedIsFinishedAndOneStillUnderWayIsLeftAlone)
{
    const auto done = writePatch (user, "Done", "New");
    const auto left = writePatch (user, "Left", "Old");
    const auto changedSince = writePatch (user, "Changed", "Mine");
    leaveRecord ({ CollectionChangeRecord::Kind::rename, "Old", "New", { done.getFullPathName(), left.getFullPathName(), changedSince.getFullPathName() } });

    // Another instance renames "Keys" right now: its record is held.
    const auto keys = writePatch (user, "Keys", "Keys");
    auto running = CollectionChangeRecord::begin (library.getChangeRecordFolder(),
                                                  { CollectionChangeRecord::Kind::rename, "Keys", "Pianos", { keys.getFullPathName() } });
    ASSERT_TRUE (running.isHeld());

    makeRecovery().run (nullptr);

    EXPECT_EQ (collectionOf (done), "New");
    EXPECT_EQ (collectionOf (left), "New");
    EXPECT_EQ (collectionOf (changedSince), "Mine") << "a file the user changed since is left alone";
    EXPECT_EQ (collectionOf (keys), "Keys") << "a change under way is its own instance's";
    EXPECT_EQ (numRecords(), 1);
    EXPECT_TRUE (reports.isEmpty()) << reports.joinIntoString ("\n");
    running.finish();
}

TEST_F (RecoveryTest, ADeletionLeftUnfinishedMovesTheRestOfItsCollectionToTheTrash)
{
    const auto left = writePatch (user, "Left", "Old");
    const auto changedSince = writePatch (user, "Changed", "Mine");
    const auto movedAlready = user.getChildFile ("Moved.xml");
    leaveRecord ({ CollectionChangeRecord::Kind::removal, "Old", {},
                   { movedAlready.getFullPathName(), left.getFullPathName(), changedSince.getFullPathName() } });

    makeRecovery().run (nullptr);

    EXPECT_FALSE (left.exists());
    EXPECT_TRUE (trash.getChildFile ("files/Left.xml").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/Left.xml.trashinfo").existsAsFile());
    EXPECT_EQ (collectionOf (changedSince), "Mine");
    EXPECT_EQ (numRecords(), 0);
    EXPECT_TRUE (reports.isEmpty()) << reports.joinIntoString ("\n");
}

TEST_F (RecoveryTest, WhatCannotBeFinishedIsReportedOnceAndTheRecordGoes)
{
    // A factory patch is never written or moved, whatever a record says.
    const auto factoryPatch = writePatch (factory, "Shipped", "Old");
    const auto before = factoryPatch.loadFileAsString();

    for (const auto kind : { CollectionChangeRecord::Kind::rename, CollectionChangeRecord::Kind::removal })
    {
        reports.clear();
        leaveRecord ({ kind, "Old", "New", { factoryPatch.getFullPathName() } });

        auto recovery = makeRecovery();
        recovery.run (nullptr);
        recovery.run (nullptr);

        ASSERT_EQ (reports.size(), 1) << reports.joinIntoString ("\n");
        EXPECT_TRUE (reports[0].startsWith ("ERROR: A ")) << reports[0];
        EXPECT_TRUE (reports[0].contains (factoryPatch.getFullPathName())) << reports[0];
        EXPECT_EQ (factoryPatch.loadFileAsString(), before);
        EXPECT_EQ (numRecords(), 0);
    }
}

TEST_F (RecoveryTest, ARecordWhoseWritingWasCutShortIsRemovedAndChangesNothing)
{
    const auto patch = writePatch (user, "Pad", "Old");
    leaveRecord ({ CollectionChangeRecord::Kind::removal, "Old", {}, { patch.getFullPathName() } });
    const auto record = library.getChangeRecordFolder().findChildFiles (juce::File::findFiles, false, "*.record")[0];
    juce::MemoryBlock whole;
    ASSERT_TRUE (record.loadFileAsData (whole));
    ASSERT_TRUE (record.replaceWithData (whole.getData(), whole.getSize() - 8));

    makeRecovery().run (nullptr);

    EXPECT_EQ (collectionOf (patch), "Old");
    EXPECT_EQ (numRecords(), 0);
}
