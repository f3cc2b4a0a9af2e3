/*
 * Exercises the delay panel through its knobs and through direct parameter writes, then reads back
 * parameters, knob values, lock state and layout. The central rule is that the link joins the two
 * delay times only while a user drags a knob; automation and patch loading must leave them
 * independent. Each test starts from a panel built on unequal left and right times, so a value
 * wrongly copied across shows up. Where parameters are written directly, messages are pumped
 * before the controls are read.
 */
#include "PanelTestFixture.h"
#include "panels/DelayPanel.h"

namespace osmira::testing
{
namespace
{
class DelayTest : public PanelFixture
{
public:
    DelayTest()
    {
        // Set before the panel is built, and unequal on purpose: equal times would hide an
        // unwanted copy from one side to the other.
        setPlain ("DelayTimeL", 0.5f);
        setPlain ("DelayTimeR", 1.0f);
        panel = std::make_unique<panels::DelayPanel> (parameters(), settings());
    }

    // The panel was given the fixture's parameters and settings, so it has to be destroyed before
    // them.
    ~DelayTest() override { panel.reset(); }

    juce::Slider& leftKnob() { return panel->left.getControl(); }
    juce::Slider& rightKnob() { return panel->right.getControl(); }

    std::unique_ptr<panels::DelayPanel> panel;
};

TEST_F (DelayTest, WithoutTheLinkEachKnobMovesOnlyItsOwnTime)
{
    setPlain ("DelayLink", 0.0f);
    // The drag passes through each listed value and ends on the last, which is the one the
    // parameter must hold.
    drag (leftKnob(), { 0.7, 0.9 });
    EXPECT_NEAR (plain ("DelayTimeL"), 0.9f, 1.0e-3f);
    // The untouched side is compared exactly, while the dragged side gets a small tolerance for
    // the trip through the slider.
    EXPECT_FLOAT_EQ (plain ("DelayTimeR"), 1.0f);
    drag (rightKnob(), { 2.0 });
    EXPECT_NEAR (plain ("DelayTimeR"), 2.0f, 1.0e-3f);
    EXPECT_NEAR (plain ("DelayTimeL"), 0.9f, 1.0e-3f);
}

TEST_F (DelayTest, WithTheLinkOneDragSetsBothTimesInOneGestureEach)
{
    setPlain ("DelayLink", 1.0f);
    // The counters are attached before the drag so that they see its beginning.
    test::GestureCounter leftGestures (*parameters().getParameter ("DelayTimeL"));
    test::GestureCounter rightGestures (*parameters().getParameter ("DelayTimeR"));

    drag (leftKnob(), { 0.6, 0.8, 1.2, 1.5 });
    EXPECT_NEAR (plain ("DelayTimeL"), 1.5f, 1.0e-3f);
    EXPECT_NEAR (plain ("DelayTimeR"), 1.5f, 1.0e-3f);
    // Four positions were dragged through, yet each parameter must see a single begin and a single
    // end, so a host records one continuous edit for each side.
    EXPECT_EQ (leftGestures.begins, 1);
    EXPECT_EQ (rightGestures.begins, 1);
    EXPECT_EQ (leftGestures.ends, 1);
    EXPECT_EQ (rightGestures.ends, 1);
    EXPECT_NEAR (rightKnob().getValue(), 1.5, 1.0e-3) << "the other knob shows its own time";

    // The link works from either knob: dragging the right one must carry the left.
    drag (rightKnob(), { 3.0 });
    EXPECT_NEAR (plain ("DelayTimeL"), 3.0f, 1.0e-3f);
    EXPECT_NEAR (plain ("DelayTimeR"), 3.0f, 1.0e-3f);
}

TEST_F (DelayTest, WithTheLinkAutomationAndPatchesNeverReachTheOtherTime)
{
    setPlain ("DelayLink", 1.0f);
    auto* left = parameters().getParameter ("DelayTimeL");
    // Changes the parameter as host automation would, with a normalised value and no knob drag.
    left->setValueNotifyingHost (left->convertTo0to1 (2.5f));
    test::pumpMessagesFor (20);
    EXPECT_FLOAT_EQ (plain ("DelayTimeR"), 1.0f);
    EXPECT_NEAR (leftKnob().getValue(), 2.5, 1.0e-3);
    EXPECT_NEAR (rightKnob().getValue(), 1.0, 1.0e-3) << "a knob never shows the other time";

    setPlain ("DelayTimeL", 0.25f);
    setPlain ("DelayTimeR", 3.0f);
    // Taken with unequal times, after which both are overwritten with 1.0. The load must therefore
    // bring back 0.25 and 3.0, and a link acting here would make them equal.
    auto patch = patches().getState();
    setPlain ("DelayTimeL", 1.0f);
    setPlain ("DelayTimeR", 1.0f);
    patches().loadParameterData (patch);
    test::pumpMessagesFor (20);
    EXPECT_NEAR (plain ("DelayTimeL"), 0.25f, 1.0e-3f);
    EXPECT_NEAR (plain ("DelayTimeR"), 3.0f, 1.0e-3f);
}

TEST_F (DelayTest, SyncedTimesSnapToTheFourteenNoteLengths)
{
    const std::vector<float> lengths { 0.125f, 1.0f / 6.0f, 0.25f, 1.0f / 3.0f, 0.375f, 0.5f, 2.0f / 3.0f,
                                       0.75f,  1.0f,        4.0f / 3.0f, 1.5f, 2.0f, 3.0f, 4.0f };
    setPlain ("DelaySync", 1.0f);
    test::pumpMessagesFor (10);
    for (const auto attempted : { 0.14, 0.3, 0.7, 1.1, 1.4, 2.6, 3.8 })
    {
        drag (leftKnob(), { attempted });
        const auto value = plain ("DelayTimeL");
        // Picks the length at the smallest absolute distance. For 0.3 that is 1/3 (0.033 away) and
        // not 0.25 (0.05 away); for 1.4 it is 4/3 and not 1.5.
        const auto nearest = *std::min_element (lengths.begin(), lengths.end(), [&] (float a, float b) {
            return std::abs (a - (float) attempted) < std::abs (b - (float) attempted);
        });
        EXPECT_NEAR (value, nearest, 1.0e-3f) << attempted;
    }
}

TEST_F (DelayTest, TheLockCoversTheDelaysSettingsButNotItsEnables)
{
    // One setting must both show the overlay and lock the delay's own parameters, while the two
    // enable switches stay free.
    settings().setProperty ("lockFx3", true);
    EXPECT_TRUE (panel->lockOverlay.isVisible());
    for (const auto* id : { "DelayTimeL", "DelayLink", "DelayXfeed" })
        EXPECT_TRUE (locked (id)) << id;
    EXPECT_FALSE (locked ("FxDelayEnableA"));
    EXPECT_FALSE (locked ("FxDelayEnableB"));
}

TEST_F (DelayTest, TheHeaderIsAFixedTitleAndTheControlsSitAtTheirAnchors)
{
    panel->resized();
    EXPECT_EQ (panel->selector.dropdown.getTextFromValue (0.0), "Delay");
    EXPECT_FALSE (panel->selector.button.isVisible());
    EXPECT_EQ (panel->getLocalBounds(), image ("backgrounds/fx-delay-reverb-panel.png").getBounds());
    // Transcribed from the panel's design: caption, parameter, anchor.
    const std::vector<std::tuple<const char*, const char*, int, int>> expected {
        { "LEFT", "DelayTimeL", 24, 64 }, { "RIGHT", "DelayTimeR", 122, 64 }, { "FREQ", "DelayModFreq", 220, 64 }, { "DEPTH", "DelayModDpth", 318, 64 },
        { "HPF", "DelayHp", 122, 160 },   { "FB", "DelayFb", 220, 160 },      { "LEVEL", "DelayLevel", 318, 160 },
    };
    // Stops here on a mismatch, since the loop indexes both lists together; the panel's knob order
    // must also match the table.
    ASSERT_EQ (panel->knobs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& [caption, id, x, y] = expected[i];
        auto& knob = *panel->knobs[i];
        EXPECT_EQ (knob.getCaption().getText(), caption);
        EXPECT_EQ (knob.getControl().getParameterID(), id);
        // The anchor marks the knob without its extra width, half of which hangs over on the left:
        // with 20 extra, an anchor at 24 puts the component at x = 14.
        EXPECT_EQ (knob.getPosition(), juce::Point<int> (x - knob.getExtraWidth() / 2, y)) << caption;
    }
    EXPECT_EQ (panel->link.getPosition(), juce::Point<int> (88, 66));
    EXPECT_EQ (panel->timeLabel.getBounds(), juce::Rectangle<int> (56 + 21, 46, 58, 20));
    EXPECT_EQ (panel->modLabel.getBounds(), juce::Rectangle<int> (252 + 21, 46, 58, 20));
    // The left knob's outer component and the slider inside it both carry the parameter's ID as
    // their name.
    EXPECT_EQ (panel->left.getName(), "DelayTimeL");
    EXPECT_EQ (leftKnob().getName(), "DelayTimeL");
    EXPECT_EQ (rightKnob().getName(), "DelayTimeR");
}
} // namespace
} // namespace osmira::testing
