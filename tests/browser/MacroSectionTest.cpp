/*
 * Checks that macro captions take their text from the library's selected entry, falling back to
 * numbered defaults, and that knobs and captions land at fixed pixel positions once the section
 * has bounds.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/MacroSection.h"

using namespace osmira::testing;

namespace
{
class MacroSectionTest : public BrowserFixture
{
public:
    juce::StringArray captions (halvane::ptb::MacroSection& section)
    {
        juce::StringArray texts;

        for (auto& knob : section.knobs)
            texts.add (knob->caption.getText());

        return texts;
    }
};
} // namespace

TEST_F (MacroSectionTest, CaptionsFollowTheSelectedEntry)
{
    halvane::ptb::MacroSection section (library);
    EXPECT_EQ (captions (section), juce::StringArray ({"MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4"}));

    auto entry = entryNamed ("Lead");
    // Label numbers count from one, so macro_label2 lands in captions[1]; labels left unset keep
    // their MACRO default.
    entry.setProperty ("macro_label2", "Cutoff", nullptr);
    library->setSelected (pathOf ("Lead"), true);
    EXPECT_EQ (captions (section), juce::StringArray ({"MACRO 1", "Cutoff", "MACRO 3", "MACRO 4"}));

    // An entry that is not the selected one changes nothing.
    auto other = entryNamed ("Keys").createCopy();
    // Editing a deep copy leaves the library's own tree alone, so "Drive" can reach the section
    // only through the direct call below.
    other.setProperty ("macro_label1", "Drive", nullptr);
    section.libraryEntryChanged (other);
    EXPECT_EQ (captions (section)[0], "MACRO 1");
    EXPECT_EQ (section.knobs[2]->getName(), "Macro3");
}

TEST_F (MacroSectionTest, KnobsSitOnTheOddEighths)
{
    halvane::ptb::MacroSection section (library);
    section.setBounds (0, 0, 800, 100);

    for (int k = 0; k < 4; ++k)
    {
        const auto& knob = *section.knobs[(size_t)k];
        // An eighth of 800 is 100, so k = 2 gives 101 + 400 = 501, one pixel right of five
        // eighths.
        EXPECT_EQ (knob.getBounds().getCentre(), juce::Point<int> (101 + 200 * k, 40));
        EXPECT_EQ (knob.getWidth(), 80);
        EXPECT_EQ (knob.getHeight(), 80);
        EXPECT_EQ (knob.caption.getBounds().getCentre(), juce::Point<int> (101 + 200 * k, 88));
        EXPECT_EQ (knob.caption.getWidth(), 80);
        EXPECT_EQ (knob.caption.getHeight(), 20);
    }
}
