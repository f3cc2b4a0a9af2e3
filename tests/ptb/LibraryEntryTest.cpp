/*
 * Covers how a patch tree becomes a flat library entry and which patches are refused.
 * Comma-separated tag lists are split into numbered properties such as types0, the metadata is
 * copied beside them with the file path, and incomplete patches are told apart by removing one
 * part at a time from a complete one.
 */
#include "HV_Shared_Lib/ptb/LibraryEntry.h"

#include "PatchFixtures.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace osmira::testing;
namespace LibraryEntry = halvane::ptb::LibraryEntry;

// Gathers the numbered properties of one tag list. The bare prefix is skipped, so an unsplit
// "types" does not count as a tag, and the map sorts by name, so comparisons ignore the order in
// which the properties were added.
std::map<juce::String, juce::String> numberedTags (const juce::ValueTree& entry, const juce::String& prefix)
{
    std::map<juce::String, juce::String> tags;

    for (int i = 0; i < entry.getNumProperties(); ++i)
        if (const auto name = entry.getPropertyName (i).toString(); name.startsWith (prefix) && name != prefix)
            tags[name] = entry[entry.getPropertyName (i)].toString();

    return tags;
}

TEST (TagSplitTest, SplitsTrimsAndNumbersTags)
{
    struct Case
    {
        const char* text;
        std::map<juce::String, juce::String> expected;
    };

    // An empty piece uses up no number, but a piece of blanks does: "Bass,,Lead" gives types0 and
    // types1, while "Bass, ,Lead" gives types0 and types2. Gaps in the numbering are therefore
    // expected, and a reader must not stop at the first missing number.
    const Case cases[] = {
        { " Bass , Lead ", { { "types0", "Bass" }, { "types1", "Lead" } } },
        { "Bass,,Lead", { { "types0", "Bass" }, { "types1", "Lead" } } },
        { "Bass, ,Lead", { { "types0", "Bass" }, { "types2", "Lead" } } },
        { "Bass,Lead,", { { "types0", "Bass" }, { "types1", "Lead" } } },
        { ",Pad", { { "types0", "Pad" } } },
        { "", {} },
        { "   ", {} },
        { ",,,", {} },
    };

    for (const auto& c : cases)
    {
        // The entry starts with the unsplit list in place, so the last check shows that splitting
        // removes it, even when the text yields no tags.
        juce::ValueTree entry ("Patch", { { "types", c.text } });
        LibraryEntry::splitTagList (entry, c.text, "types");

        EXPECT_EQ (numberedTags (entry, "types"), c.expected) << "'" << c.text << "'";
        EXPECT_FALSE (entry.hasProperty ("types")) << "'" << c.text << "'";
    }
}

TEST (LibraryEntryTest, AnEntryCopiesTheMetadataAddsThePathAndSplitsTheTags)
{
    auto patch = makePatch ("Bell", "Chimes");
    // Added on top of the fixture's metadata to show that such a property reaches the entry too.
    patch.getChildWithName (ids::metadata).setProperty ("macro_label1", "Tone", nullptr);
    const auto entry = LibraryEntry::create (patch, "/patches/Bell.xml");

    EXPECT_EQ (entry.getType(), ids::libraryEntry);
    EXPECT_EQ (entry[ids::name].toString(), "Bell");
    EXPECT_EQ (entry[ids::collection].toString(), "Chimes");
    EXPECT_EQ (entry["macro_label1"].toString(), "Tone");
    EXPECT_EQ (entry[ids::path].toString(), "/patches/Bell.xml");
    EXPECT_EQ (entry["types0"].toString(), "Bass");
    EXPECT_EQ (entry["types1"].toString(), "Lead");
    EXPECT_EQ (entry["timbres0"].toString(), "Warm");
    // The entry is flat: the original lists are replaced by their numbered tags, and no child
    // trees are carried over.
    EXPECT_FALSE (entry.hasProperty (ids::types));
    EXPECT_FALSE (entry.hasProperty (ids::timbres));
    EXPECT_FALSE (entry.hasProperty (ids::selected));
    EXPECT_EQ (entry.getNumChildren(), 0);
}

TEST (LibraryEntryTest, TheValidityTestRejectsIncompletePatches)
{
    ScopedTestHome home;
    const auto existing = writePatch (home.getFolder(), "Here", "C");

    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> change;
        juce::String path;
        bool invalid;
    };

    // The identifier is captured by value because the returned function runs later, in the loop,
    // when the argument passed here may be gone.
    const auto removeMetadata = [] (const juce::Identifier& id) { return [id] (juce::ValueTree& p) { p.getChildWithName (ids::metadata).removeProperty (id, nullptr); }; };

    // Each invalid case breaks just one thing, so a failure names the requirement that was missed.
    // An empty path skips the file check, as the first case shows, while a path that is given must
    // lead to an existing file.
    const Case cases[] = {
        { "complete", [] (juce::ValueTree&) {}, {}, false },
        { "complete with its file", [] (juce::ValueTree&) {}, existing.getFullPathName(), false },
        { "file gone", [] (juce::ValueTree&) {}, home.getFolder().getChildFile ("gone.xml").getFullPathName(), true },
        { "no metadata", [] (juce::ValueTree& p) { p.removeChild (p.getChildWithName (ids::metadata), nullptr); }, {}, true },
        { "no parameter data", [] (juce::ValueTree& p) { p.removeChild (p.getChildWithName (ids::parameterData), nullptr); }, {}, true },
        { "empty collection", [] (juce::ValueTree& p) { p.getChildWithName (ids::metadata).setProperty (ids::collection, "", nullptr); }, {}, true },
        { "no name", removeMetadata (ids::name), {}, true },
        { "no author", removeMetadata (ids::author), {}, true },
        { "no notes", removeMetadata (ids::notes), {}, true },
        { "no category", removeMetadata (ids::category), {}, true },
        { "no favourite", removeMetadata (ids::favourite), {}, true },
        { "no instrument", removeMetadata (ids::instrument), {}, true },
        { "no types", removeMetadata (ids::types), {}, true },
        { "no timbres", removeMetadata (ids::timbres), {}, true },
        { "no instrument version is fine", removeMetadata (ids::instrumentVersion), {}, false },
    };

    for (const auto& c : cases)
    {
        // A new patch is made for every case because the change edits the tree in place, and
        // damage from one case would otherwise carry into the next.
        auto patch = makePatch ("P", "C");
        c.change (patch);
        EXPECT_EQ (LibraryEntry::isInvalidPatch (patch, c.path), c.invalid) << c.what;
    }

    EXPECT_TRUE (LibraryEntry::isInvalidPatch (juce::ValueTree(), {}));
}

} // namespace
