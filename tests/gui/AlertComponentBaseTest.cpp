// An alert's message is read, however long its words: a name or a path wider than a line wraps
// where the line ends instead of setting the whole message small, and a message longer than its
// area takes the room around it before its letters get smaller than a reader can take.

#include "HV_Shared_Lib/gui/AlertComponentBase.h"
#include "HV_Shared_Lib/gui/FontRegistry.h"
#include "TextInk.h"
#include "lookandfeel/Fonts.h"

#include <gtest/gtest.h>

namespace
{
using osmira::testing::measureLineHeights;

constexpr int pictureWidth = 600, pictureHeight = 300;

/** The capitals of each line of a message drawn white on black in `area`, with the room around it. */
std::vector<int> drawnLines (const juce::String& message, juce::Rectangle<int> area, juce::Rectangle<int> room = {})
{
    osmira::lookandfeel::registerEmbeddedFonts();
    juce::Image picture (juce::Image::RGB, pictureWidth, pictureHeight, true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::black);
        halvane::gui::AlertComponentBase::drawMessage (g, message, area, halvane::gui::makeFont ("Sintony", 24.0f), juce::Colours::white, 6,
                                                       1.0f, room);
    }
    return measureLineHeights (picture, picture.getBounds());
}

struct Case
{
    const char* what;
    juce::String message;
    juce::Rectangle<int> area, room;
};
} // namespace

TEST (AlertComponentBase, AMessageKeepsItsLettersReadableWhateverItsWords)
{
    const juce::Rectangle<int> area (120, 90, 360, 100), room (30, 90, 540, 160);
    const auto reference = drawnLines ("Short Message", area);
    ASSERT_EQ (reference.size(), 1u);
    const auto capitals = reference.front();
    const auto word = juce::String::repeatedString ("Evening", 18); // 126 letters without a space

    const Case cases[] {
        { "a name without a space", "The patch \"" + word + "\" holds more text than Osmira keeps.", area, {} },
        { "a path", "The file is here: /home/player/Documents/Halvane/Osmira/User Patches/" + word + ".xml", area, room },
        { "many words", juce::String::repeatedString ("Every line of this notice reads as well as the first one. ", 8), area, room },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto lines = drawnLines (c.message, c.area, c.room);
        ASSERT_GT (lines.size(), 1u) << "wrapped";
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_GE (lines[i], (int) std::floor (halvane::gui::AlertComponentBase::readableShare * (float) capitals)) << "line " << i + 1;
    }
}
