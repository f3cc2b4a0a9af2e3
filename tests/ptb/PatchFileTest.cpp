/*
 * Exercises the way of a patch from tree to XML file and back, and which names, files and metadata
 * are refused or cut on that way. Most tests build a tree with makePatch or createPatchTree, write
 * it below a temporary home, read it with readXml or read, and turn the XML into a tree again with
 * toTree. A refusal by read carries a reason, while readXml gives only a null pointer. The fixture
 * merely names the patch folder, so tests that place files there by hand create it first.
 */
#include "HV_Shared_Lib/ptb/LibraryEntry.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"

#include "HostileFiles.h"
#include "PatchFixtures.h"
#include "TestHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace osmira::testing;
namespace PatchFile = halvane::ptb::PatchFile;

class PatchFileTest : public ::testing::Test
{
protected:
    // Must be declared before folder, whose initialiser uses it: members are initialised in the
    // order of their declaration.
    ScopedTestHome home;
    juce::File folder = home.getFolder().getChildFile ("User Patches");
};

TEST_F (PatchFileTest, ANewPatchHasTheTenMetadataFieldsInOrderAndAnEmptyParameterTree)
{
    const auto patch = PatchFile::createPatchTree (osmira::getInstrumentIdentity());

    ASSERT_EQ (patch.getType(), ids::patch);
    ASSERT_EQ (patch.getNumChildren(), 2);
    EXPECT_EQ (patch.getChild (0).getType(), ids::metadata);
    EXPECT_EQ (patch.getChild (1).getType(), ids::parameterData);
    EXPECT_EQ (patch.getChild (1).getNumChildren(), 0);

    const auto metadata = patch.getChild (0);
    // A ValueTree keeps properties in the order they were first set, and that order carries over
    // to the XML attributes, so creating the fields in another order would change the file.
    const juce::StringArray expected { "name", "author", "collection", "notes", "category",
                                       "types", "timbres", "favourite", "instrument", "instrument-version" };
    ASSERT_EQ (metadata.getNumProperties(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (metadata.getPropertyName (i).toString(), expected[i]);

    EXPECT_EQ (metadata[ids::favourite].toString(), "0");
    EXPECT_EQ (metadata[ids::instrument].toString(), "Osmira");
    EXPECT_EQ (metadata[ids::instrumentVersion].toString(), "1.0");
    EXPECT_EQ (metadata[ids::types].toString(), "");
}

TEST_F (PatchFileTest, TheWrittenFileHasTheDeclarationCrLfLineEndsAndWrapsLongMetadata)
{
    auto patch = makePatch ("Init", "Factory");
    // The note is 12 x 10 = 120 characters long, enough to make the metadata element too long for
    // one line.
    patch.getChildWithName (ids::metadata).setProperty (ids::notes, juce::String::repeatedString ("long note ", 12), nullptr);
    const auto file = folder.getChildFile ("Init.xml");
    ASSERT_TRUE (PatchFile::write (patch, file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // With every CR LF pair taken out, a CR or LF still found would be a lone one; -1 means there
    // is none.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line ends in CR LF";

    const auto metadataStart = text.indexOf ("<metadata");
    const auto metadataEnd = text.indexOf (metadataStart, "/>");
    EXPECT_GT (text.substring (metadataStart, metadataEnd).indexOf ("\r\n"), 0) << "long attributes wrap";

    const auto xml = PatchFile::readXml (file);
    ASSERT_NE (xml, nullptr);
    const auto* metadata = xml->getChildByName ("metadata");
    ASSERT_NE (metadata, nullptr);
    EXPECT_EQ (metadata->getAttributeName (0), "name");
    EXPECT_EQ (metadata->getAttributeName (3), "notes");
    EXPECT_EQ (metadata->getAttributeName (9), "instrument-version");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "parameter_data");
}

TEST_F (PatchFileTest, SaveAndLoadRoundTripEveryMetadataField)
{
    auto patch = makePatch ("Glass Keys", "Sparkle");
    auto metadata = patch.getChildWithName (ids::metadata);
    // The notes hold a line break and the characters with a meaning in XML, so a missing escape
    // shows up as a difference after loading.
    metadata.setProperty (ids::notes, "Line one\nLine \"two\" & <three>", nullptr);
    metadata.setProperty (ids::favourite, "1", nullptr);
    // This field and macro_label1 are not among the ten that a new patch has; they must survive
    // the round trip as well.
    metadata.setProperty (ids::alpha, "1", nullptr);
    metadata.setProperty ("macro_label1", "Brightness", nullptr);
    // The bytes are marked as UTF-8 explicitly, because a juce::String made from a plain char
    // pointer expects ASCII.
    metadata.setProperty (ids::author, juce::String (juce::CharPointer_UTF8 ("J\xc3\xb6rg")), nullptr);

    const auto file = folder.getChildFile ("Glass Keys.xml");
    ASSERT_TRUE (PatchFile::write (patch, file));
    const auto xml = PatchFile::readXml (file);
    ASSERT_NE (xml, nullptr);
    const auto loaded = PatchFile::toTree (*xml);

    // isEquivalentTo compares the content of both trees, children included. The == operator would
    // fail here, as it only asks whether two handles refer to the same node.
    EXPECT_TRUE (loaded.getChildWithName (ids::metadata).isEquivalentTo (metadata));
    EXPECT_TRUE (loaded.getChildWithName (ids::parameterData).isEquivalentTo (patch.getChildWithName (ids::parameterData)));
}

TEST_F (PatchFileTest, TypedMetadataMergesIntoTheDefaults)
{
    auto patch = PatchFile::createPatchTree (osmira::getInstrumentIdentity());
    juce::ValueTree typed ("IVT_State");
    typed.setProperty (ids::name, "Sub Bass", nullptr);
    typed.setProperty (ids::author, "", nullptr);
    typed.setProperty (ids::notes, "Deep", nullptr);
    typed.setProperty (ids::path, "/somewhere/else.xml", nullptr);
    // Tags arrive as numbered properties and are joined into one list with a comma after each tag.
    // Numbers may have gaps: types0 and types3 give "Bass,Lead,".
    typed.setProperty ("types0", "Bass", nullptr);
    typed.setProperty ("types3", "Lead", nullptr);
    typed.setProperty ("timbres9", "Dark", nullptr);
    typed.setProperty ("macro_label2", "Drive", nullptr);

    // This changes both trees: the merged tags are also removed from typed, as checked below, so a
    // caller that still needs them must keep a copy.
    PatchFile::parseUserInputtedMetadata (patch, typed);
    const auto metadata = patch.getChildWithName (ids::metadata);

    EXPECT_EQ (metadata[ids::name].toString(), "Sub Bass");
    EXPECT_EQ (metadata[ids::types].toString(), "Bass,Lead,");
    EXPECT_EQ (metadata[ids::timbres].toString(), "Dark,");
    EXPECT_FALSE (metadata.hasProperty (ids::path));
    EXPECT_EQ (metadata[ids::author].toString(), "");
    EXPECT_EQ (metadata.getPropertyName (3), ids::notes) << "a typed value keeps its place";
    EXPECT_EQ (metadata[ids::notes].toString(), "Deep");
    // The ten standard fields take indices 0 to 9, so the first extra one stands at 10. The typed
    // path must not take that place.
    EXPECT_EQ (metadata.getPropertyName (10).toString(), "macro_label2") << "extra fields follow the ten";
    EXPECT_FALSE (typed.hasProperty ("types0"));
    EXPECT_FALSE (metadata.hasProperty ("types0"));
}

TEST_F (PatchFileTest, WithoutTypedTagsTheTagListsStayEmpty)
{
    auto patch = PatchFile::createPatchTree (osmira::getInstrumentIdentity());
    // With no numbered tags the lists must be empty text, not a lone comma.
    juce::ValueTree typed ("IVT_State", { { ids::name, "Plain" } });
    PatchFile::parseUserInputtedMetadata (patch, typed);
    const auto metadata = patch.getChildWithName (ids::metadata);

    EXPECT_EQ (metadata[ids::types].toString(), "");
    EXPECT_EQ (metadata[ids::timbres].toString(), "");
    EXPECT_EQ (metadata[ids::favourite].toString(), "0");
}

TEST (PatchNameTest, OneRuleForEveryNameThatBecomesAFile)
{
    struct Case
    {
        const char* name;
        bool valid;
    };

    // A dot is refused only at the front, which also covers "." and ".."; "Pad 1.5" and "a..b" are
    // valid. Separators, control characters and names of nothing but spaces are refused wherever
    // they occur.
    const Case cases[] = {
        { "Warm Pad", true },        { "Bass-01", true },          { "Pad 1.5", true },        { "a..b", true },
        { "", false },               { "   ", false },             { ".", false },             { "..", false },
        { ".hidden", false },        { "a/b", false },             { "a\\b", false },          { "what?", false },
        { "x:y", false },            { "st*r", false },            { "q\"q", false },          { "<tag>", false },
        { "pipe|d", false },         { "tab\tname", false },       { "new\nline", false },     { "../../x", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PatchFile::isValidPatchName (c.name), c.valid) << "'" << c.name << "'";

    // The letter takes one byte in UTF-8, so the repeat count equals the byte count. The limit
    // itself is still valid.
    EXPECT_TRUE (PatchFile::isValidPatchName (juce::String::repeatedString ("a", PatchFile::maximumNameBytes)));
    EXPECT_FALSE (PatchFile::isValidPatchName (juce::String::repeatedString ("a", PatchFile::maximumNameBytes + 1)));
}

TEST_F (PatchFileTest, FileNamesStayInsideTheFolderAndNeverCollide)
{
    EXPECT_EQ (PatchFile::getFileForName (folder, "Init"), folder.getChildFile ("Init.xml"));
    EXPECT_EQ (PatchFile::getFileForName (folder, "Pad 1.5"), folder.getChildFile ("Pad 1.5.xml"));
    // The ".5" must not be taken for a file extension and replaced, or both names would end up as
    // "Pad 1.xml" and one patch would overwrite the other.
    EXPECT_NE (PatchFile::getFileForName (folder, "Pad 1.5"), PatchFile::getFileForName (folder, "Pad 1"));

    // A refused name gives an empty juce::File, which callers have to test for before they use the
    // result.
    for (const auto* bad : { "", "..", "../../x", "a/b", ".x" })
        EXPECT_EQ (PatchFile::getFileForName (folder, bad), juce::File()) << bad;

    folder.createDirectory();
    folder.getChildFile ("Pad.xml").replaceWithText ("taken");
    // The name chosen is left open; what counts is that it is free, in the same folder and still
    // ends in .xml.
    const auto free = PatchFile::getUnusedFileForName (folder, "Pad");
    EXPECT_EQ (free.getParentDirectory(), folder);
    EXPECT_FALSE (free.exists());
    EXPECT_EQ (free.getFileExtension(), ".xml");
}

TEST_F (PatchFileTest, AFailedWriteLeavesThePreviousFile)
{
    const auto file = folder.getChildFile ("Keep.xml");
    ASSERT_TRUE (PatchFile::write (makePatch ("Keep", "C"), file));
    const auto before = file.loadFileAsString();

    // An invalid tree has nothing to write, and the attempt must not empty the target first. The
    // next call aims at the folder that holds Keep.xml, which must not be replaced either.
    EXPECT_FALSE (PatchFile::write (juce::ValueTree(), file));
    EXPECT_FALSE (PatchFile::write (makePatch ("X", "C"), folder)); // a folder in the target's place

    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (PatchFileTest, ReadingRejectsMissingMalformedAndHugeFiles)
{
    folder.createDirectory();
    EXPECT_EQ (PatchFile::readXml (folder.getChildFile ("none.xml")), nullptr);
    EXPECT_EQ (PatchFile::readXml (folder), nullptr);

    const auto broken = folder.getChildFile ("broken.xml");
    // The metadata element is never closed, so the end tag of patch does not match.
    broken.replaceWithText ("<patch><metadata name=\"x\"></patch>");
    EXPECT_EQ (PatchFile::readXml (broken), nullptr);

    const auto huge = folder.getChildFile ("huge.xml");
    {
        // The inner scope closes the stream, and so flushes its buffer, before the file is read.
        juce::FileOutputStream out (huge);
        out << "<patch>";
        // Each block is 4 x 262144 bytes = 1 MiB, so 17 of them exceed 16 MiB. The text is
        // well-formed, which leaves its size as the only ground for refusal.
        const juce::String block = juce::String::repeatedString ("<a/>", 1024 * 256);
        for (int i = 0; i < 17; ++i)
            out << block;
        out << "</patch>";
    }
    EXPECT_EQ (PatchFile::readXml (huge), nullptr);
}

TEST_F (PatchFileTest, MutatedPatchTextsNeverCrashTheReader)
{
    const auto file = folder.getChildFile ("Fuzz.xml");
    ASSERT_TRUE (PatchFile::write (makePatch ("Fuzz", "Fuzzing", 20), file));
    const auto original = file.loadFileAsString().toStdString();
    // The string holds a zero byte of its own, so its length comes from sizeof less the closing
    // zero; strlen would stop early and never pick the last two characters.
    const char specials[] = "<>\"'&=/ ;!?\r\n\0x";
    // The fixed seed makes every run try the same texts, so a failure can be repeated. Adding or
    // moving a draw changes all the texts after it.
    juce::Random random (20261217);
    int readable = 0;

    for (int round = 0; round < 2000; ++round)
    {
        auto text = original;

        // The bound is drawn anew on each pass. The first pass always runs and a seventh never
        // can, which gives one to six edits, with small numbers more likely.
        for (int e = 0; e < 1 + random.nextInt (6); ++e)
        {
            // nextInt needs a range above zero. Six edits remove at most 6 x 39 = 234 bytes, far
            // less than a patch with 40 layer parameters, so the text never runs empty.
            const auto at = size_t (random.nextInt ((int) text.size()));

            switch (random.nextInt (4))
            {
                case 0: text[at] = specials[random.nextInt (int (sizeof (specials) - 1))]; break;
                case 1: text.erase (at, size_t (random.nextInt (40))); break;
                case 2: text.insert (at, text.substr (size_t (random.nextInt ((int) text.size())), 30)); break;
                default: text[at] = char (random.nextInt (256)); break;
            }
        }

        // Parsing from memory spares a file write in each of the 2000 rounds; below, the file only
        // lends its path.
        const auto xml = PatchFile::parseXml (juce::String::fromUTF8 (text.data(), (int) text.size()));

        if (xml == nullptr)
            continue;

        ++readable;
        const auto patch = PatchFile::toTree (*xml);
        const auto entry = halvane::ptb::LibraryEntry::create (patch, file.getFullPathName());
        // XML that still parses may have lost its metadata or its root name, yet an entry made
        // from it must be valid. Whether isInvalidPatch then says yes or no does not matter, only
        // that it returns.
        EXPECT_TRUE (entry.isValid());
        juce::ignoreUnused (halvane::ptb::LibraryEntry::isInvalidPatch (patch, file.getFullPathName()));
    }

    // Guards against an empty success: if no changed text could be parsed, toTree and LibraryEntry
    // would never have been tried.
    EXPECT_GT (readable, 0);
}

} // namespace

namespace
{
namespace hostile = osmira::testing::hostile;

/** One odd input where a patch is read, and the words the reason must hold. */
struct PatchReadCase
{
    const char* name;
    // Sets up the input at the given path and returns false when that fails, which stops the test
    // instead of judging the wrong input.
    std::function<bool (const juce::File&)> make;
    const char* reason;
};

// The arguments ask for UTF-8 without a byte order mark, and the null line ending leaves line
// breaks as they are.
bool writeText (const juce::File& file, const juce::String& text) { return file.replaceWithText (text, false, false, nullptr); }

bool writeBytes (const juce::File& file, const std::string& bytes)
{
    return file.replaceWithData (bytes.data(), bytes.size());
}

std::vector<PatchReadCase> patchReadCases()
{
    // Binds one kind of special file into a function of the path alone, the form that make needs.
    const auto special = [] (hostile::Special kind) { return [kind] (const juce::File& f) { return hostile::make (kind, f); }; };
    const auto patchText = [] (const juce::ValueTree& patch) { return patch.createXml()->toString(); };

    // Each input must be refused for the reason given, even where another applies too: the million
    // <a> elements are never closed, so that text is also malformed, but its depth has to be
    // reported.
    return {
        { "FIFO", special (hostile::Special::fifo), "not a regular file" },
        { "link to /dev/zero", special (hostile::Special::linkToZero), "not a regular file" },
        { "link to /dev/urandom", special (hostile::Special::linkToRandom), "not a regular file" },
        { "folder named like a patch", special (hostile::Special::folder), "folder" },
        { "dangling link", special (hostile::Special::danglingLink), "does not exist" },
        { "missing file", [] (const juce::File&) { return true; }, "does not exist" },
        { "empty file", special (hostile::Special::empty), "empty" },
        { "huge file", [] (const juce::File& f) {
              juce::FileOutputStream out (f);
              // A block is 4 x 1048576 bytes = 4 MiB, so five of them make a well-formed file of
              // 20 MiB.
              const auto block = juce::String::repeatedString ("<a/>", 1 << 20);
              out << "<patch>";
              for (int i = 0; i < 5; ++i)
                  out << block;
              return out.getStatus().wasOk();
          }, "larger than" },
        { "truncated", [patchText] (const juce::File& f) { const auto t = patchText (makePatch ("T", "C")); return writeText (f, t.substring (0, t.length() / 2)); }, "not well-formed XML" },
        { "garbage", [] (const juce::File& f) { return writeBytes (f, std::string ("\x01\x02garbage\x7f", 11)); }, "not well-formed XML" },
        { "not UTF-8", [] (const juce::File& f) { return writeBytes (f, "<patch name=\"\xff\xfe\xfd\"/>"); }, "not UTF-8" },
        { "nested a million deep", [] (const juce::File& f) { return writeText (f, juce::String::repeatedString ("<a>", 1000000)); }, "nest deeper" },
        { "another root", [] (const juce::File& f) { return writeText (f, "<preset><metadata/></preset>"); }, "not a patch (its root element is <preset>)" },
    };
}

TEST_F (PatchFileTest, OddFilesAreRefusedAtOnceWithTheReasonAndLeftAsTheyWere)
{
    for (const auto& testCase : patchReadCases())
    {
        SCOPED_TRACE (testCase.name);
        // A folder for each case keeps the fingerprint to that case's input. The slash in "link to
        // /dev/zero" would otherwise turn the name into nested folders.
        const auto caseFolder = folder.getChildFile (juce::String (testCase.name).replaceCharacter ('/', '_'));
        caseFolder.createDirectory();
        const auto file = caseFolder.getChildFile ("Odd.xml");
        ASSERT_TRUE (testCase.make (file));
        const auto before = hostile::fingerprint (caseFolder);

        // Shared with the lambda by value, so a read that outlasts the wait still writes into a
        // living object after the test has ended.
        auto result = std::make_shared<PatchFile::ReadResult>();
        // Reading a FIFO without a writer blocks and /dev/zero has no end, so a reader that opened
        // them blindly would stall the whole run without this time limit.
        ASSERT_TRUE (hostile::finishesWithin ([file, result] { *result = PatchFile::read (file); })) << "the read hung";

        EXPECT_FALSE (result->wasRead());
        EXPECT_TRUE (result->error.contains (testCase.reason)) << result->error;
        // The prefix picks out the <preset> case: its XML is well-formed, so readXml returns it
        // although read refuses it. Code that calls readXml and needs a patch has to check the
        // root tag itself.
        EXPECT_EQ (PatchFile::readXml (file) != nullptr, juce::String (testCase.reason).startsWith ("not a patch")); // the root is not read()'s test
        EXPECT_EQ (hostile::fingerprint (caseFolder), before);
    }
}

TEST_F (PatchFileTest, ReadGivesThePatchOfAGoodFileAlsoInUtf16)
{
    const auto file = PatchFile::getFileForName (folder, "Good");
    ASSERT_TRUE (PatchFile::write (makePatch ("Good", "C"), file));

    const auto read = PatchFile::read (file);
    ASSERT_TRUE (read.wasRead()) << read.error;
    EXPECT_TRUE (read.error.isEmpty());
    EXPECT_EQ (PatchFile::toTree (*read.xml).getChildWithName (ids::metadata)[ids::name].toString(), "Good");

    const auto utf16 = folder.getChildFile ("Wide.xml");
    // The two flags write UTF-16 with a byte order mark. The copied declaration still says UTF-8,
    // and that contradiction must not make the read fail.
    ASSERT_TRUE (utf16.replaceWithText (file.loadFileAsString(), true, true, nullptr));
    EXPECT_TRUE (PatchFile::read (utf16).wasRead());
}
// Texts from outside are kept to what the dialogs show; known entries stay, unknown ones are bounded.
TEST (PatchMetadataLimitTest, LongTextsAreCutAndUnknownEntriesBoundedAndEachIsNamed)
{
    struct Case
    {
        const char* key;
        int length;
        int kept;
        const char* named; // "" when nothing is cut
    };

    // The pairs around a limit show that it is inclusive: 128 characters of collection stay whole
    // and 129 of author lose one. Names, notes, tag lists and other texts have separate limits.
    const Case cases[] {
        { "name", 100000, PatchFile::maximumNameCharacters, "the name (cut to 128 characters)" },
        { "author", 129, PatchFile::maximumNameCharacters, "the author (cut to 128 characters)" },
        { "collection", 128, 128, "" },
        { "category", 5000, PatchFile::maximumNameCharacters, "the category (cut to 128 characters)" },
        { "notes", 100000, PatchFile::maximumNotesCharacters, "the notes (cut to 400 characters)" },
        { "notes", 400, 400, "" },
        { "types", 2000, PatchFile::maximumTagListCharacters, "the types (cut to 1024 characters)" },
        { "source_name", 300, PatchFile::maximumNameCharacters, "the source_name (cut to 128 characters)" },
        { "path", 5000, PatchFile::maximumOtherCharacters, "the path (cut to 4096 characters)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " of " + juce::String (c.length));
        juce::ValueTree patch ("patch");
        patch.appendChild (juce::ValueTree ("metadata", { { "favourite", 1 }, { c.key, juce::String::repeatedString ("x", c.length) } }), nullptr);
        // Not const, because limitMetadata may put another node into the patch and make this
        // handle refer to it.
        auto metadata = patch.getChildWithName ("metadata");

        const auto cut = PatchFile::limitMetadata (metadata);

        EXPECT_EQ (cut, juce::String (c.named).isEmpty() ? juce::StringArray() : juce::StringArray (c.named));
        EXPECT_EQ (patch.getChildWithName ("metadata")[c.key].toString().length(), c.kept) << "the patch holds the cut tree";
        EXPECT_EQ ((int) patch.getChildWithName ("metadata")["favourite"], 1) << "a number stays as it is";
    }

    // The known entries and the first 32 others stay, in their order; the rest is dropped and counted.
    juce::ValueTree patch ("patch");
    juce::ValueTree metadata ("metadata");
    for (int i = 0; i < 1000; ++i)
        metadata.setProperty ("extra" + juce::String (i), i, nullptr);
    // Set after all 1000 extras, so it would be lost if the known entries counted towards the
    // limit of 32 or if everything after the limit were dropped.
    metadata.setProperty ("name", "Kept", nullptr);
    patch.appendChild (metadata, nullptr);

    // 1000 extras less the 32 that stay leave 968 to be counted in a single message.
    EXPECT_EQ (PatchFile::limitMetadata (metadata), juce::StringArray ("968 unknown metadata entries"));
    const auto kept = patch.getChildWithName ("metadata");
    EXPECT_EQ (kept.getNumProperties(), PatchFile::maximumUnknownMetadataProperties + 1);
    EXPECT_EQ (kept["name"].toString(), "Kept");
    // extra0 to extra31 fill indices 0 to 31, which puts the name last, at index 32.
    EXPECT_EQ (kept.getPropertyName (31).toString(), "extra31");
    // Comparing ValueTrees with == tests for the same node, not for equal content, so later
    // changes through metadata do reach the patch.
    EXPECT_EQ (kept, metadata) << "the caller's tree is the new one";
}
} // namespace
