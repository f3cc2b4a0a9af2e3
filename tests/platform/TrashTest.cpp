/*
 * Exercises moving files to the desktop trash and clearing up after moves that never finished. The
 * fixture points XDG_DATA_HOME into a test home, so halvane::Trash works there; the test for a
 * second file system uses the trash at the top of /dev/shm instead. A moved file ends up in files/
 * and its record, named after it plus .trashinfo, in info/; the tests read both back to show that
 * the record leads to the original path. The last test writes records by hand and checks which
 * ones removeRecordsOfUnmovedFiles takes away.
 */
#include "HV_Shared_Lib/platform/Trash.h"
#include "HV_Shared_Lib/utils/HeldFile.h"
#include "ScopedReadOnlyFolder.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <regex>
#include <tuple>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using osmira::testing::ScopedReadOnlyFolder;

/** A fresh home: nothing of the trash exists yet, as on a new account. */
class TrashTest : public ::testing::Test
{
protected:
    TrashTest()
    {
        // Has to be read before the next line overwrites it, so that the destructor can put it
        // back.
        previousDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    }

    ~TrashTest() override
    {
        // An unset variable and one set to an empty text both read as empty, so both end up unset.
        if (previousDataHome.isEmpty())
            unsetenv ("XDG_DATA_HOME");
        else
            setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1);
    }

    // Makes missing parent folders and replaces an existing file, so a loop may ask for the same
    // path again.
    juce::File makeFile (const juce::String& relativePath, const juce::String& content = "patch")
    {
        const auto file = home.getFolder().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
        return file;
    }

    /** The record's lines as key -> value. */
    static juce::StringPairArray readRecord (const juce::File& info)
    {
        juce::StringPairArray values;
        const auto lines = juce::StringArray::fromLines (info.loadFileAsString());
        EXPECT_EQ (lines[0], "[Trash Info]");

        for (const auto& line : lines)
            if (line.contains ("="))
                values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

        return values;
    }

    static int modeOf (const juce::File& folder)
    {
        // Zeroed first, so a failed stat yields mode 0, which cannot match 0700. The mask 07777
        // also keeps the setuid, setgid and sticky bits, so a stray one fails the comparison.
        struct stat info {};
        ::stat (folder.getFullPathName().toRawUTF8(), &info);
        return (int) (info.st_mode & 07777);
    }

    // The order of these members matters: dataHome is initialised from home and trash from
    // dataHome, and the constructor body then uses dataHome.
    osmira::testing::ScopedTestHome home;
    juce::File dataHome = home.getFolder().getChildFile ("data home");
    juce::File trash = dataHome.getChildFile ("Trash");
    juce::String previousDataHome;
};

TEST_F (TrashTest, AFreshHomeGetsItsTrashAndARecordThatLeadsBack)
{
    // Blanks, a non-ASCII letter, '%', '+' and '#': each must be escaped in the record and come back.
    const juce::String name (juce::CharPointer_UTF8 ("Deep Sub % B\xc3\xa4ss+1 #2.xml"));
    const auto file = makeFile ("User Patches/" + name, "the sound");
    // Not even the data folder exists, so the move has to create it along with Trash, files and
    // info.
    ASSERT_FALSE (dataHome.exists());
    ASSERT_EQ (halvane::Trash::getHomeTrashFolder(), trash);

    const auto result = halvane::Trash().moveToTrash (file);

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_FALSE (file.exists());

    for (const auto& folder : { trash, trash.getChildFile ("files"), trash.getChildFile ("info") })
        EXPECT_EQ (modeOf (folder), 0700) << folder.getFullPathName();

    // The file keeps its plain name in files/, and so does the record in info/; escaping applies
    // to the Path value.
    const auto moved = trash.getChildFile ("files").getChildFile (name);
    EXPECT_EQ (moved.loadFileAsString(), "the sound") << trash.getChildFile ("files").findChildFiles (juce::File::findFiles, false)[0].getFullPathName();

    const auto record = readRecord (trash.getChildFile ("info").getChildFile (name + ".trashinfo"));
    // JUCE's removeEscapeChars turns a bare '+' into a blank, so the '+' in the name comes back
    // just because it was written as %2B.
    EXPECT_EQ (juce::URL::removeEscapeChars (record["Path"]), file.getFullPathName()) << record["Path"];
    // Escaping goes byte by byte: a blank becomes %20, '%' becomes %25, '#' becomes %23, and the
    // two UTF-8 bytes of the accented letter become %C3%A4.
    EXPECT_TRUE (record["Path"].contains ("Deep%20Sub%20%25%20B%C3%A4ss%2B1%20%232.xml")) << record["Path"];
    EXPECT_TRUE (std::regex_match (record["DeletionDate"].toStdString(), std::regex (R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")))
        << record["DeletionDate"];
}

TEST_F (TrashTest, TwoFilesOfOneNameAreBothKeptWithRecordsOfTheirOwn)
{
    const auto first = makeFile ("A/Pad.xml", "first");
    const auto second = makeFile ("B/Pad.xml", "second");
    const auto third = makeFile ("C/Pad", "third");
    const auto fourth = makeFile ("D/Pad", "fourth");

    // The order decides the names: the earlier file of a pair takes the plain name and the later
    // one gets the number.
    for (const auto& file : { first, second, third, fourth })
        ASSERT_TRUE (halvane::Trash().moveToTrash (file).wasOk());

    // The number goes before the extension, or at the end when there is none. "Pad" and "Pad.xml"
    // are different names, so the third file is not renamed although two Pads with an extension
    // are already there.
    const std::tuple<juce::String, juce::File, juce::String> expected[] {
        { "Pad.xml", first, "first" }, { "Pad (2).xml", second, "second" }, { "Pad", third, "third" }, { "Pad (2)", fourth, "fourth" }
    };

    for (const auto& [name, original, content] : expected)
    {
        EXPECT_EQ (trash.getChildFile ("files").getChildFile (name).loadFileAsString(), content) << name;
        const auto record = readRecord (trash.getChildFile ("info").getChildFile (name + ".trashinfo"));
        EXPECT_EQ (juce::URL::removeEscapeChars (record["Path"]), original.getFullPathName()) << name;
    }
}

TEST_F (TrashTest, ATrashThatCannotBeWrittenGivesTheReasonAndLeavesTheFile)
{
    struct Case
    {
        const char* what;
        juce::File locked;   // made unwritable
        juce::String folder; // named in the reason
    };

    ASSERT_TRUE (dataHome.createDirectory());
    ASSERT_TRUE (trash.getChildFile ("files").createDirectory());
    ASSERT_TRUE (trash.getChildFile ("info").createDirectory());
    const auto freshHome = home.getFolder().getChildFile ("fresh data home");
    ASSERT_TRUE (freshHome.createDirectory());

    // In the first case the reason must name the Trash folder that could not be made, not its
    // locked parent. In the second, info stays writable while files is locked, so a record could
    // be written for a move that then fails.
    const Case cases[] {
        { "the data folder cannot hold a trash", freshHome, freshHome.getChildFile ("Trash").getFullPathName() },
        { "the trash's files cannot be added to", trash.getChildFile ("files"), trash.getChildFile ("files").getFullPathName() },
    };

    for (const auto& c : cases)
    {
        const auto file = makeFile ("User Patches/Lead.xml", "keep me");
        const auto homeTrash = c.locked == freshHome ? freshHome.getChildFile ("Trash") : trash;
        // Locked after the patch is written and released at the end of each round, so the next
        // case starts with the folder writable again.
        const ScopedReadOnlyFolder locked (c.locked);

        // Mode bits do not stop some accounts, such as root, and then the move would succeed and
        // prove nothing.
        if (! locked.isActive())
            GTEST_SKIP() << "folders cannot be made read-only here";

        const auto result = halvane::Trash (homeTrash).moveToTrash (file);

        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().contains (c.folder)) << c.what << ": " << result.getErrorMessage();
        // The system texts for EACCES and EPERM; either may be the reason for a refused write.
        EXPECT_TRUE (result.getErrorMessage().contains ("Permission denied") || result.getErrorMessage().contains ("Operation not permitted"))
            << c.what << ": " << result.getErrorMessage();
        EXPECT_EQ (file.loadFileAsString(), "keep me") << c.what;
        EXPECT_EQ (trash.getChildFile ("info").getNumberOfChildFiles (juce::File::findFiles), 0) << c.what << ": no record is left behind";
    }
}

TEST_F (TrashTest, AFileOnAnotherFileSystemGoesToTheTrashOfThatFileSystem)
{
    // A device number that differs from that of /dev shows that /dev/shm is a mount of its own;
    // one that differs from the home's shows that a plain rename between the two cannot work.
    struct stat shm {}, dev {}, ours {};
    const juce::File shmFolder ("/dev/shm");

    // /dev/shm must be the top of a file system other than the test home's.
    if (::stat ("/dev/shm", &shm) != 0 || ::stat ("/dev", &dev) != 0 || ::stat (home.getFolder().getFullPathName().toRawUTF8(), &ours) != 0
        || shm.st_dev == ours.st_dev || shm.st_dev == dev.st_dev || ::access ("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system at /dev/shm";

    const auto topTrash = shmFolder.getChildFile (".Trash-" + juce::String ((int) ::getuid()));
    // The process id keeps test runs at the same time apart, since they share /dev/shm.
    const auto folder = shmFolder.getNonexistentChildFile ("osmira-trash-test-" + juce::String ((int) ::getpid()), {}, false);
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Pad.xml");
    ASSERT_TRUE (file.replaceWithText ("on tmpfs"));

    const auto result = halvane::Trash().moveToTrash (file);

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_FALSE (trash.exists()) << "nothing was copied across file systems";
    // The trash here may already hold a Pad.xml, in which case the new entry has a number, as in
    // "Pad (2).xml.trashinfo"; hence the wildcard and the search by Path below.
    const auto infoFiles = topTrash.getChildFile ("info").findChildFiles (juce::File::findFiles, false, "Pad*.trashinfo");
    juce::File record;

    for (const auto& info : infoFiles)
        if (juce::URL::removeEscapeChars (readRecord (info)["Path"]) == folder.getFileName() + "/Pad.xml")
            record = info;

    EXPECT_TRUE (record.existsAsFile()) << "the record holds the path relative to the file system's top";
    // Takes off just the last extension: "Pad.xml.trashinfo" gives "Pad.xml", the name in files/.
    const auto moved = topTrash.getChildFile ("files").getChildFile (record.getFileNameWithoutExtension());
    EXPECT_EQ (moved.loadFileAsString(), "on tmpfs");

    // Only this test's own entries go: other test runs may be using the same trash at this moment.
    moved.deleteFile();
    record.deleteFile();
    folder.deleteRecursively();
}
} // namespace

TEST_F (TrashTest, ARecordWhoseFileNeverMovedIsRemovedOnlyWhenItIsOursAndNobodyHoldsIt)
{
    struct Case
    {
        const char* what;
        juce::String original; // relative to the home; "" for a record naming no path
        bool originalExists;
        bool fileInTrash;
        bool heldByAMove;
        bool removed;
    };

    const juce::String nonAscii (juce::CharPointer_UTF8 ("User Patches/B\xc3\xa4ss 50% #2.xml"));
    // The first three rows meet the conditions for removal: the original exists below an own
    // folder, nothing of that name is in files/, and nobody holds the record. The later rows each
    // miss at least one and must stay.
    const Case cases[] {
        { "a move a kill cut short", "User Patches/Lead.xml", true, false, false, true },
        { "escaped characters in its path", nonAscii, true, false, false, true },
        { "in a sub-folder of an own folder", "User Patches/Pads/Warm.xml", true, false, false, true },
        { "a move still under way", "User Patches/Keys.xml", true, false, true, false },
        { "its file reached the trash", "User Patches/Bass.xml", false, true, false, false },
        { "its original is gone too", "User Patches/Gone.xml", false, false, false, false },
        { "another program's file", "Documents/letter.txt", true, false, false, false },
        { "a record naming no path", "", false, false, false, false },
    };

    const auto own = home.getFolder().getChildFile ("User Patches");
    ASSERT_TRUE (own.createDirectory());
    const auto infos = trash.getChildFile ("info");
    ASSERT_TRUE (infos.createDirectory() && trash.getChildFile ("files").createDirectory());
    // Keeps the claimed record held until the test ends; a temporary would be gone before the
    // removal runs.
    std::vector<halvane::HeldFile> moves;

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto original = home.getFolder().getChildFile (c.original);
        // The index keeps names apart and shows that the original is found through Path, not
        // through the record's name: row 0 gives "0-Lead.xml" for Lead.xml. The checking loop
        // builds the names by the same rule.
        const auto name = juce::String (i) + "-" + original.getFileName();
        const auto record = infos.getChildFile (name + ".trashinfo");

        if (c.originalExists)
            makeFile (c.original, "still there");

        if (c.fileInTrash)
            ASSERT_TRUE (trash.getChildFile ("files").getChildFile (name).replaceWithText ("moved"));

        const auto path = c.original.isEmpty() ? juce::String() : "Path=" + halvane::Trash::encodePath (original.getFullPathName()) + "\n";
        ASSERT_TRUE (record.replaceWithText ("[Trash Info]\n" + path + "DeletionDate=2024-05-01T10:00:00\n"));

        if (c.heldByAMove)
            moves.push_back (halvane::HeldFile::claimIfAbandoned (record));
    }

    // Just User Patches is passed as an own folder, so the record for Documents/letter.txt stays
    // although its original exists.
    const auto removed = halvane::Trash (trash).removeRecordsOfUnmovedFiles ({ own });

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto record = infos.getChildFile (juce::String (i) + "-" + home.getFolder().getChildFile (c.original).getFileName() + ".trashinfo");
        EXPECT_EQ (! record.exists(), c.removed) << c.what;
        // The returned list must agree with the disk: it names the removed records and none that
        // stayed.
        EXPECT_EQ (removed.contains (record), c.removed) << c.what;

        if (c.originalExists)
            EXPECT_EQ (home.getFolder().getChildFile (c.original).loadFileAsString(), "still there") << c.what << ": the file itself stays";
    }
}
