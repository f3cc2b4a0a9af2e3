/*
 * Checks the browser's text field and search bar: the length limit, the change callback, the
 * options popup, the place in the list header and the painted counter. Text goes in through
 * typeText, which inserts it and then runs the message loop, so limits and flags are up to date
 * when a test reads them. No window is needed, as painting goes into an image whose pixels are
 * counted.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/ListHeader.h"
#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/SearchBar.h"
#include "HV_Shared_Lib/browser/TextBar.h"

using osmira::testing::pump;

namespace
{
/** Types at the caret as a key press or a paste would, then lets the change handler run. */
void typeText (juce::TextEditor& editor, const juce::String& text)
{
    editor.insertTextAtCaret (text);
    // The editor posts its change notification to itself as a message. Without this pump the text
    // would still be uncut and the callback not yet called.
    pump();
}

const juce::String forty = juce::String::repeatedString ("abcdefghij", 4);
} // namespace

TEST (SearchBar, ASixteenthTypedCharacterOrAFortyCharacterPasteLeavesFifteen)
{
    halvane::ptb::SearchBar bar;
    int changes = 0;
    bar.onTextChanged = [&changes] { ++changes; };

    // The letters run from "a" to "p" and are all different, so the result shows that the
    // sixteenth is the one dropped.
    for (int i = 0; i < 16; ++i)
        typeText (bar, juce::String::charToString ((juce::juce_wchar) ('a' + i)));

    EXPECT_EQ (bar.getText(), "abcdefghijklmno");
    EXPECT_EQ (changes, 16); // fifteen accepted keys and the cut text

    // Clearing also reports through a message, hence the pump before isEmpty is read. The paste
    // then starts from an empty field and has all fifteen places.
    bar.setText ({}, true);
    pump();
    EXPECT_TRUE (bar.isEmpty);
    typeText (bar, forty);
    EXPECT_EQ (bar.getText(), forty.substring (0, 15));
    EXPECT_FALSE (bar.isEmpty);
}

TEST (TextBar, WithoutALimitItTakesThreeHundredCharacters)
{
    halvane::ptb::TextBar bar;
    const auto text = juce::String::repeatedString ("x", 300);
    typeText (bar, text);
    EXPECT_EQ (bar.getText(), text);
    // A limit of 0 means no limit, not an empty field.
    EXPECT_EQ (bar.maxLength, 0);
}

TEST (ListHeader, SearchBarHasItsPlaceholderAndTakesTheMiddleOfTheHeader)
{
    halvane::ptb::ListHeader header ("PATCHES");
    EXPECT_EQ (header.getSearchBar().placeholder, " Search...");
    EXPECT_EQ (header.getSearchBar().maxLength, 15);

    header.setSize (200, 50);
    EXPECT_TRUE (header.getSearchBar().getBounds().isEmpty());

    // The flag takes effect at the next layout. JUCE does not call resized when the same size is
    // set again, so the test calls it directly.
    header.showSearchBar = true;
    header.resized();
    EXPECT_EQ (header.getSearchBar().getBounds(), juce::Rectangle<int> (50, 10, 100, 30));
}

TEST (SearchBar, OptionsPopupOffersTheThreeFieldsAndTicksTheLastChoice)
{
    halvane::ptb::SearchBar bar;
    EXPECT_EQ (osmira::testing::getPopupItemTexts (bar.optionsPopup), (juce::StringArray{"Name", "Author", "Notes"}));

    // Ids count from 1 in the order of the texts, so 2 is "Author".
    bar.optionsPopup.selectedItemId = 2;
    bar.optionsPopup.applySelectedTick();
    juce::StringArray ticked;

    for (juce::PopupMenu::MenuItemIterator it (bar.optionsPopup.menu); it.next();)
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);

    EXPECT_EQ (ticked, juce::StringArray{"Author"});
}

TEST (TextBar, PaintsTheLengthCounterOnlyWithALimit)
{
    // Lives outside the lambda so that it outlasts the bars that are given its address.
    halvane::ptb::LookAndFeel lookAndFeel;
    auto counterPixels = [&lookAndFeel] (int limit)
    {
        halvane::ptb::TextBar bar;
        bar.setBrowserLookAndFeel (&lookAndFeel);
        bar.updateLookAndFeel();
        bar.maxLength = limit;
        bar.setSize (300, 120);
        typeText (bar, "abc");
        juce::Image image (juce::Image::ARGB, 300, 120, true);
        {
            juce::Graphics g (image);
            bar.paint (g);
        }
        // The counter sits in the lower left quarter of the inner area.
        int light = 0;
        for (int y = 80; y < 115; ++y)
            for (int x = 5; x < 75; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                    ++light;
        return light;
    };

    // Only "some" against "none" is compared, so the font does not matter. The run with limit 0
    // shows that the typed text and the frame add no light pixels to the counted area.
    EXPECT_GT (counterPixels (15), 0);
    EXPECT_EQ (counterPixels (0), 0);
}
