/*
 * Tests how a patch entry's metadata becomes name, author, notes and a row of tag labels. Entries
 * arrive either straight through showMetadata or by way of the library, whose selection and
 * removal reach the display without a call from the test. The fixture starts with a very wide
 * display; the tests for overflow and long notes set narrower bounds before showing an entry,
 * since their outcome depends on the width.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/MetadataDisplay.h"

using namespace osmira::testing;
using halvane::ptb::MetadataDisplay;

namespace
{
class MetadataDisplayTest : public BrowserFixture
{
public:
    MetadataDisplayTest()
    {
        display.setBrowserLookAndFeel (&browserLookAndFeel);
        display.propagateToChildren (display);
        display.setBounds (0, 0, 4000, 200);
    }

    // Texts come back in slot order with empty slots kept, so an index here is also an index into
    // tagLabels.
    juce::StringArray tags()
    {
        juce::StringArray texts;

        for (auto& tag : display.tagLabels)
            texts.add (tag.getText());

        return texts;
    }

    MetadataDisplay display{library};
};
} // namespace

TEST_F (MetadataDisplayTest, TwentyTagLabelsFromCategoryTypesAndTimbres)
{
    juce::ValueTree entry ("Patch",
                           {{"name", "Full"}, {"author", "Mira"}, {"notes", "First line\r\nSecond line"}, {"category", "Pads"}});

    for (int i = 0; i < 10; ++i)
    {
        entry.setProperty ("types" + juce::String (i), "T" + juce::String (i), nullptr);
        entry.setProperty ("timbres" + juce::String (i), "B" + juce::String (i), nullptr);
    }

    // types3 lands in slot 5, after the category, the empty slot and types0 to types2.
    entry.setProperty ("types3", "  Mono, Legato ", nullptr);
    display.showMetadata (entry);

    EXPECT_EQ (display.nameValue.getText(), "Full");
    EXPECT_EQ (display.authorValue.getText(), "Mira");
    EXPECT_EQ (display.notesValue.getText(), "First line");
    EXPECT_EQ (display.notesPopup.getText(), "First line\r\nSecond line");

    // Category, the un-numbered "types" (absent here: an empty slot), types0..9, then timbres0..7:
    // timbres8 and timbres9 do not fit into twenty.
    const auto shown = tags();
    EXPECT_EQ (shown[0], "Pads");
    EXPECT_EQ (shown[1], "");
    EXPECT_EQ (shown[2], "T0");
    EXPECT_EQ (shown[5], "Mono Legato") << "commas and surrounding spaces go";
    EXPECT_EQ (shown[11], "T9");
    EXPECT_EQ (shown[12], "B0");
    EXPECT_EQ (shown[19], "B7");

    // The empty tag is 10 px wide: a gap between the category and the next tag.
    EXPECT_EQ (display.tagLabels[1].getWidth(), 10);
    EXPECT_EQ (display.tagLabels[2].getX(), display.tagLabels[1].getRight());
    EXPECT_EQ (display.tagLabels[0].getX(), 1200);
}

TEST_F (MetadataDisplayTest, FollowsTheLibrarySelectionAndEmptiesOnRemoval)
{
    library->setSelected (pathOf ("Lead"), true);
    EXPECT_EQ (display.nameValue.getText(), "Lead");
    EXPECT_EQ (display.authorValue.getText(), "Tester");
    EXPECT_TRUE (tags().contains ("Lead"));
    EXPECT_TRUE (tags().contains ("Bright"));

    // Clearing the copy's selected flag makes this a change to an unselected entry, so Lead must
    // stay on show.
    auto notSelected = entryNamed ("Keys").createCopy();
    notSelected.setProperty ("selected", false, nullptr);
    display.libraryEntryChanged (notSelected);
    EXPECT_EQ (display.nameValue.getText(), "Lead");

    // Keys is not the entry on show, yet its removal empties the display, Lead's name included.
    ASSERT_TRUE (library->removePatch (pathOf ("Keys"), true, false));
    EXPECT_EQ (display.nameValue.getText(), "");
    EXPECT_EQ (display.notesValue.getText(), "");
    EXPECT_TRUE (tags().joinIntoString ("").isEmpty());
}

TEST_F (MetadataDisplayTest, TagsThatDoNotFitLeaveFromTheFirstOverflow)
{
    juce::ValueTree entry ("Patch", {{"category", "Category"}, {"types", "Types"}});

    for (int i = 0; i < 10; ++i)
        entry.setProperty ("types" + juce::String (i), "Type number " + juce::String (i), nullptr);

    display.setBounds (0, 0, 1000, 200);
    display.showMetadata (entry);

    // -1 means no hidden tag found yet; zero width marks one, since an empty tag that fits is
    // still 10 pixels wide.
    int firstHidden = -1;

    for (int i = 0; i < MetadataDisplay::numTagLabels; ++i)
    {
        const auto& tag = display.tagLabels[(size_t)i];

        if (firstHidden < 0 && tag.getWidth() == 0)
            firstHidden = i;

        // Once one tag overflows, all later ones are hidden too, the empty slots at the end
        // included. Their position is twice the panel's 1000 by 200 size, outside its bounds.
        if (firstHidden >= 0)
            EXPECT_EQ (tag.getBounds(), juce::Rectangle<int> (2000, 400, 0, 0)) << i;
        else
            EXPECT_LE (tag.getRight(), 1000) << i;
    }

    // Stops the test if nothing overflowed, because -1 would become a huge index below.
    ASSERT_GT (firstHidden, 1);

    // Resizing alone must lay the tags out again; showMetadata is not repeated.
    display.setBounds (0, 0, 4000, 200);
    EXPECT_GT (display.tagLabels[(size_t)firstHidden].getWidth(), 0) << "a wider panel brings them back";
}

TEST_F (MetadataDisplayTest, LongNotesOpenThePopupInPlaceOfTheTags)
{
    const juce::String longLine ("A first line far too long to fit the notes value of a panel this narrow, by a long way");
    juce::ValueTree entry ("Patch", {{"notes", longLine + "\nmore"}, {"category", "Pads"}});
    display.setBounds (0, 0, 800, 200);
    display.showMetadata (entry);

    // The popup opens because the first line is too wide for the notes value at this panel width;
    // it replaces the tags until the call with false.
    display.updateNotesPopup (true);
    EXPECT_TRUE (display.notesPopup.isVisible());
    EXPECT_TRUE (display.notesValue.barOnly);
    EXPECT_FALSE (display.tagLabels[0].isVisible());
    EXPECT_FALSE (display.tagsCaption.isVisible());

    display.updateNotesPopup (false);
    EXPECT_FALSE (display.notesPopup.isVisible());
    EXPECT_TRUE (display.tagLabels[0].isVisible());

    // A first line that fits opens nothing.
    display.showMetadata (juce::ValueTree ("Patch", {{"notes", "Short\n" + longLine}}));
    // The long text is now the second line, so this shows that only the first line's width
    // decides.
    display.updateNotesPopup (true);
    EXPECT_FALSE (display.notesPopup.isVisible());
}
