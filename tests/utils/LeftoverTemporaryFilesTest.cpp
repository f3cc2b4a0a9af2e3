/*
 * Checks the sweep that deletes temporary files left behind by interrupted writes, and above all
 * what it must leave alone. A table of file names, ages and holders is laid out in a test home,
 * the sweep runs once over the configured folders, and each file is then compared with its
 * expected fate. Further tests cover folders and links with matching names, a sweep that is told
 * to stop, and whether the recognised name patterns agree with the names that the real writers
 * produce.
 */
#include "HV_Shared_Lib/utils/HeldFile.h"
#include "HV_Shared_Lib/utils/LeftoverTemporaryFiles.h"
#include "HV_Shared_Lib/utils/SafeFileWriter.h"

#include "ContentChecksum.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using halvane::LeftoverTemporaryFiles;
using osmira::testing::contentChecksum;

/** The folders of a home as the instrument lays them out, with the writers of each. */
struct Layout
{
    explicit Layout (const juce::File& home)
        : data (home.getChildFile ("Data")), patches (home.getChildFile ("User Patches")), maps (home.getChildFile ("CC")),
          elsewhere (home.getChildFile ("Elsewhere"))
    {
        for (const auto& folder : { data, patches, patches.getChildFile ("Pads"), patches.getChildFile (".hidden"), maps, elsewhere })
            folder.createDirectory();
    }

    // The sweep's configuration. The flag is true only for the patches, where the table expects
    // the sub-folder Pads to be swept too. The first list holds the extensions accepted in hidden
    // names such as .Pad.xml.1f3a.tmp; the second names the files whose replacements look like
    // props_temp1a2b.halvane, which is why that name counts in the data folder but not among the
    // patches.
    std::vector<LeftoverTemporaryFiles::Folder> folders() const
    {
        return { { data, false, { ".halvane" }, { "props.halvane", "PTB_md_lib.halvane" } },
                 { patches, true, { ".xml" }, {} },
                 { maps, false, { ".hvcc" }, {} } };
    }

    juce::File data, patches, maps, elsewhere;
};

enum class Expect
{
    removed,
    kept
};

// One file to lay out and its expected fate. The field why appears in the failure message, so it
// should say what sets the row apart from its neighbours.
struct Case
{
    const char* folder; // "data", "patches", "patches/Pads", "patches/.hidden", "maps", "elsewhere"
    const char* name;
    int ageMinutes;
    Expect expect;
    const char* why;
    bool heldByASave = false; // a save of this or another instance is still writing it
};

// Two name forms count as leftovers: a dot, the target's name, a lower-case hexadecimal part and
// .tmp, or the target's name with _temp and a hexadecimal part before its extension. Most of the
// kept rows break a single condition, so a failure points at the rule that was loosened. When
// adding a row, keep folder and name unique together, because both passes of the test find the
// file by them.
const Case cases[] = {
    // Leftovers of both writers, old enough.
    { "patches", ".Warm Pad.xml.1f3a9c0de2b4a677.tmp", 60, Expect::removed, "an interrupted patch save" },
    { "patches/Pads", ".Bass 2.0.xml.a.tmp", 10, Expect::removed, "a patch save in a sub-folder" },
    { "maps", ".My Map.hvcc.ffffffffffffffff.tmp", 60, Expect::removed, "an interrupted map save" },
    { "data", "props_temp1a2b3c4d.halvane", 60, Expect::removed, "an interrupted props write" },
    { "data", "props_temp1a2b3c4d2.halvane", 60, Expect::removed, "a props write whose first temporary name was taken" },
    { "data", "PTB_md_lib_tempdeadbeef.halvane", 60, Expect::removed, "an interrupted library write" },
    // A save still running holds its file, however long it takes; one nobody holds is a leftover at any age.
    { "patches", ".Lead.xml.1f3a.tmp", 1, Expect::kept, "a save still running", true },
    { "patches", ".Lead 2.xml.2b4c.tmp", 60, Expect::kept, "a save still running after an hour", true },
    { "patches", ".Keys.xml.9e8d.tmp", 0, Expect::removed, "a patch save a kill interrupted a moment ago" },
    { "data", ".props.halvane.77aa.tmp", 0, Expect::removed, "a props write a kill interrupted a moment ago" },
    // The framework's writer holds nothing: too young to tell from a write still running.
    { "data", "props_temp99.halvane", 1, Expect::kept, "a props write still running" },
    // Look-alikes the user may own.
    { "patches", "Pad_temp1a2b.xml", 60, Expect::kept, "a patch named like a temporary file" },
    { "patches", "Warm Pad.xml.1f3a.tmp", 60, Expect::kept, "not hidden" },
    { "patches", ".Warm Pad.xml.backup.tmp", 60, Expect::kept, "no hexadecimal part" },
    { "patches", ".Warm Pad.xml.1F3A.tmp", 60, Expect::kept, "upper-case hex is never written" },
    { "patches", ".notes.txt.1f3a.tmp", 60, Expect::kept, "another extension" },
    { "patches", ".xml.1f3a.tmp", 60, Expect::kept, "no name before the extension" },
    { "patches", "props_temp1a2b.halvane", 60, Expect::kept, "the props writer's name outside the data folder" },
    { "patches/.hidden", ".Pad.xml.1f3a.tmp", 60, Expect::kept, "a hidden folder is not a patch folder" },
    { "data", "props_tempxyz.halvane", 60, Expect::kept, "no hexadecimal part" },
    { "data", "myprops_temp1a2b.halvane", 60, Expect::kept, "a file no writer of this folder replaces" },
    { "data", "props_temp1a2b.halvane.bak", 60, Expect::kept, "another extension" },
    { "data", "props.halvane", 60, Expect::kept, "the real file" },
    { "maps", ".My Map.xml.1f3a.tmp", 60, Expect::kept, "a patch writer's name in the map folder" },
    { "elsewhere", ".Warm Pad.xml.1f3a.tmp", 60, Expect::kept, "not one of the program's folders" },
};

// Turns a table name into its folder. For "patches/Pads" the text after "patches" is "/Pads", and
// the slash has to go because getChildFile would take it for an absolute path and leave the test
// home. Plain "patches" leaves an empty name, which gives the patches folder itself. An unknown
// name ends up there too, so a new folder needs its own branch.
juce::File folderOf (const Layout& layout, const juce::String& name)
{
    if (name == "data")
        return layout.data;
    if (name == "maps")
        return layout.maps;
    if (name == "elsewhere")
        return layout.elsewhere;
    return layout.patches.getChildFile (name.fromFirstOccurrenceOf ("patches", false, false).trimCharactersAtStart ("/"));
}

juce::String checksum (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return contentChecksum (data);
}

// The order of the members matters: layout is built from the folder of home. The time is read
// once, so that file ages and the sweep are measured from the same moment.
class LeftoverTemporaryFilesTest : public ::testing::Test
{
protected:
    osmira::testing::ScopedTestHome home;
    Layout layout { home.getFolder() };
    juce::Time now = juce::Time::getCurrentTime();
};
} // namespace

TEST_F (LeftoverTemporaryFilesTest, RemovesOnlyAbandonedLeftoversOfTheProgramsOwnWritersInItsOwnFolders)
{
    std::map<juce::String, juce::String> keptChecksums;
    // Keeps the claimed files held until the test ends. Without it each claim would end at once
    // and the sweep would see those files as abandoned.
    std::vector<halvane::HeldFile> savesRunning;

    for (const auto& c : cases)
    {
        const auto file = folderOf (layout, c.folder).getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithText (juce::String ("content of ") + c.name)) << c.name;
        // The age is set after the content, because writing the file would set its modification
        // time back to the present.
        ASSERT_TRUE (file.setLastModificationTime (now - juce::RelativeTime::minutes (c.ageMinutes))) << c.name;

        if (c.expect == Expect::kept)
            keptChecksums[file.getFullPathName()] = checksum (file);

        // The file already exists here, so it is claimed rather than created; creating refuses a
        // path that is taken.
        if (c.heldByASave)
            savesRunning.push_back (halvane::HeldFile::claimIfAbandoned (file));
    }

    // The five minutes decide only for the writer that holds nothing: props_temp99.halvane is kept
    // at 1 minute. For hidden .tmp names the holder decides, so .Keys.xml.9e8d.tmp goes at age 0
    // and the held .Lead 2.xml.2b4c.tmp stays at 60.
    const auto removed = LeftoverTemporaryFiles::remove (layout.folders(), juce::RelativeTime::minutes (5), now);

    for (const auto& c : cases)
    {
        const auto file = folderOf (layout, c.folder).getChildFile (c.name);

        if (c.expect == Expect::removed)
        {
            EXPECT_FALSE (file.exists()) << c.folder << "/" << c.name << ": " << c.why;
            EXPECT_TRUE (removed.contains (file)) << c.name;
        }
        else
        {
            ASSERT_TRUE (file.existsAsFile()) << c.folder << "/" << c.name << ": " << c.why;
            EXPECT_EQ (checksum (file), keptChecksums[file.getFullPathName()]) << c.name;
        }
    }
}

TEST_F (LeftoverTemporaryFilesTest, NeverRemovesAFolderOrALinkNamedLikeALeftover)
{
    const auto old = now - juce::RelativeTime::hours (2);

    const auto folder = layout.patches.getChildFile (".Pad.xml.1f3a.tmp");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("inside.txt").replaceWithText ("keep"));

    // The target lies outside the swept folders, so only a sweep that follows the link could harm
    // it.
    const auto target = layout.elsewhere.getChildFile ("precious.txt");
    ASSERT_TRUE (target.replaceWithText ("precious"));
    const auto link = layout.data.getChildFile ("props_temp1a2b.halvane");
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    // Ageing comes last, since creating inside.txt also renews the modification time of the folder
    // around it.
    for (const auto& file : { folder, target })
        file.setLastModificationTime (old);

    EXPECT_TRUE (LeftoverTemporaryFiles::remove (layout.folders(), juce::RelativeTime::minutes (5), now).isEmpty());
    EXPECT_TRUE (folder.getChildFile ("inside.txt").existsAsFile());
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), "precious");
}

TEST_F (LeftoverTemporaryFilesTest, TheNamesItRecognisesAreTheNamesTheWritersGive)
{
    // A write that fails leaves nothing; the name it would have used is the writer's own.
    const auto target = layout.patches.getChildFile ("Warm Pad.xml");
    juce::File temporary;
    // The callback runs while the temporary file exists, which makes it the place to learn the
    // name. Returning false then abandons the write.
    halvane::writeFileSafely (target, [&temporary, &target] (juce::OutputStream&)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (target.getParentDirectory(), false, "*.tmp", juce::File::findFiles))
            temporary = entry.getFile();
        return false;
    });
    // A default File here means that the callback found no temporary file, so there would be no
    // name to check.
    ASSERT_NE (temporary, juce::File());
    EXPECT_TRUE (halvane::isSafeWriteTemporaryName (temporary.getFileName(), ".xml")) << temporary.getFileName();

    // Constructing a TemporaryFile only picks a name beside the target and creates nothing on
    // disk, which is all this check needs.
    const juce::TemporaryFile props (layout.data.getChildFile ("props.halvane"));
    EXPECT_TRUE (LeftoverTemporaryFiles::isReplacementTemporaryName (props.getFile().getFileName(), "props.halvane"))
        << props.getFile().getFileName();

    const juce::TemporaryFile settings (layout.data.getChildFile ("Osmira.settings"));
    EXPECT_TRUE (LeftoverTemporaryFiles::isReplacementTemporaryName (settings.getFile().getFileName(), "Osmira.settings"))
        << settings.getFile().getFileName();
}

TEST_F (LeftoverTemporaryFilesTest, AStopRequestEndsTheSweep)
{
    const auto file = layout.patches.getChildFile (".Pad.xml.1f3a.tmp");
    // The file is an hour old and held by nobody, so only the stop request can keep it from being
    // removed.
    ASSERT_TRUE (file.replaceWithText ("x"));
    file.setLastModificationTime (now - juce::RelativeTime::hours (1));

    EXPECT_TRUE (LeftoverTemporaryFiles::remove (layout.folders(), juce::RelativeTime::minutes (5), now, [] { return true; }).isEmpty());
    EXPECT_TRUE (file.existsAsFile());
}
