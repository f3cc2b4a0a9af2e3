/*
 * Exercises the envelope editor for one modulated parameter: the curve it draws, the handles that
 * edit it, tempo sync and the dot that follows a playing envelope. The fixture binds an editor to
 * "Osc1Freq", and the tests then write envelope parameters and read the shape, or drag a handle
 * and read the parameters. Playback is imitated by offering times to the target's display ring and
 * calling tick by hand. The last tests check that this feed runs only while some view shows the
 * target.
 */
#include "ComponentTestFixture.h"
#include "components/XadsrEditor.h"
#include "parameters/SyncableTimeRanges.h"
#include "parameters/XmoddedParameterBase.h"

namespace osmira::testing
{
namespace
{
using components::XadsrEditor;
using Point = XadsrEditor::ControlPoint;

class XadsrEditorTest : public ComponentFixture
{
public:
    // The sustain is set to 0.5 first, so that decay and release both have a height to work with.
    // The editor gets its size before it is bound to a parameter.
    XadsrEditorTest()
    {
        setPlainValue ("Osc1FreqXadsrSus", 1, 0.5f);
        editor = std::make_unique<XadsrEditor> (parameters(), processor->getDawSyncHandler());
        editor->setSize (400, 240);
        editor->setParameterID ("Osc1Freq");
    }

    // The editor uses the processor and parameters of the base fixture, so it has to go before
    // they do.
    ~XadsrEditorTest() override { editor.reset(); }

    void set (const juce::String& suffix, float value) { setPlainValue ("Osc1FreqXadsr" + suffix, 1, value); }
    float get (const juce::String& suffix) { return plainValue ("Osc1FreqXadsr" + suffix, 1); }

    /** Presses a point at its centre and drags it by (dx, dy) pixels of the editor. */
    void drag (int pointIndex, int dx, int dy)
    {
        // Positions are relative to the handle, not to the editor. Pressing at its centre makes
        // the drag distance exactly (dx, dy).
        auto& point = editor->getPoint (pointIndex);
        const auto centre = point.getLocalBounds().getCentre().toFloat();
        point.mouseDown (test::makeMouseEvent (point, centre));
        const auto moved = test::makeMouseEvent (point, centre + juce::Point<float> ((float) dx, (float) dy));
        // Built by hand because a drag must carry the original press position next to the current
        // one, and be marked as having moved. The release reuses the same event.
        juce::MouseEvent dragged (moved.source, moved.position, moved.mods, moved.pressure, moved.orientation, moved.rotation,
                                  moved.tiltX, moved.tiltY, &point, &point, moved.eventTime, centre, moved.mouseDownTime, 1, true);
        point.mouseDrag (dragged);
        point.mouseUp (dragged);
    }

    std::unique_ptr<XadsrEditor> editor;
};

TEST_F (XadsrEditorTest, FullStagesTake341PointsEach)
{
    for (auto* s : { "Att", "Dec", "Rel" })
        set (s, 1.0f);
    // The shape has 1 + 3 * 341 = 1024 points. Index 0 is the start, 1 to 341 the attack, 342 to
    // 682 the decay and 683 to 1023 the release. Each stage begins at its start level and stops
    // one step short of its end, so the last attack point is 340/341.
    const auto& shape = editor->getShape();
    EXPECT_FLOAT_EQ (shape[0], 0.0f);
    EXPECT_NEAR (shape[341], 340.0f / 341.0f, 1e-4f); // last attack point
    EXPECT_FLOAT_EQ (shape[342], 1.0f);              // decay starts at the top
    EXPECT_NEAR (shape[682], 0.5f + 0.5f / 341.0f, 1e-4f);
    EXPECT_FLOAT_EQ (shape[683], 0.5f); // release starts at the sustain level
    EXPECT_NEAR (shape[1023], 0.5f / 341.0f, 1e-4f);

    // With no release time the curve falls to 0 at the first release point, while the last decay
    // point is still above 0.
    set ("Rel", 0.0f);
    EXPECT_GT (shape[682], 0.0f);
    EXPECT_FLOAT_EQ (shape[683], 0.0f);
}

TEST_F (XadsrEditorTest, ZeroAttackJumpsToTheTopAndHidesItsHandle)
{
    set ("Att", 0.0f);
    set ("Dec", 0.5f);
    EXPECT_FLOAT_EQ (editor->getShape()[1], 1.0f);
    // With no attack there is no room between the start and attack points, so the curve handle is
    // hidden and both points share one x.
    EXPECT_FALSE (editor->getPoint (XadsrEditor::attackCurveHandle).isVisible());
    EXPECT_TRUE (editor->getPoint (XadsrEditor::decayCurveHandle).isVisible());
    EXPECT_EQ (editor->getPoint (XadsrEditor::attackPoint).getBounds().getCentreX(),
               editor->getPoint (XadsrEditor::startPoint).getBounds().getCentreX());
}

TEST_F (XadsrEditorTest, SustainIsDrawnInsideItsLimits)
{
    set ("Sus", 1.0f);
    // The sustain is held between 0.0001 and 0.9999, just off both ends.
    EXPECT_FLOAT_EQ (editor->getSustain(), 0.9999f);
    set ("Sus", 0.0f);
    EXPECT_FLOAT_EQ (editor->getSustain(), 0.0001f);
    // The bottom edge of a rectangle lies just outside it, so the lowest row inside the plot is
    // bottom - 1.
    EXPECT_EQ (editor->getPoint (XadsrEditor::decayPoint).getBounds().getCentreY(), editor->getPlotArea().getBottom() - 1);
}

TEST_F (XadsrEditorTest, DraggingTheAttackPointByAThirdAddsOne)
{
    set ("Att", 0.0f);
    // The plot width stands for three full stages, so a third of it adds 1.0 and a sixth adds 0.5,
    // which takes 0.25 to 0.75 below.
    drag (XadsrEditor::attackPoint, editor->getPlotArea().getWidth() / 3, 0);
    EXPECT_FLOAT_EQ (get ("Att"), 1.0f);

    set ("Att", 0.25f);
    drag (XadsrEditor::attackPoint, editor->getPlotArea().getWidth() / 6, 0);
    EXPECT_NEAR (get ("Att"), 0.75f, 0.01f);
    // A full width to the left would take off 3, so the value has to stop at 0.
    drag (XadsrEditor::attackPoint, -editor->getPlotArea().getWidth(), 0);
    EXPECT_FLOAT_EQ (get ("Att"), 0.0f);
}

TEST_F (XadsrEditorTest, DraggingTheDecayPointUpRaisesTheSustain)
{
    set ("Att", 0.5f);
    set ("Dec", 0.5f);
    // Up is negative y. With a plot height of 192 pixels, 40 pixels are about 0.208, which puts
    // the sustain near 0.708.
    drag (XadsrEditor::decayPoint, 0, -40);
    EXPECT_NEAR (get ("Sus"), 0.5f + 40.0f / 192.0f, 0.02f);
}

TEST_F (XadsrEditorTest, DragsOverZeroSpansLeaveEveryParameterFinite)
{
    for (auto* s : { "Att", "Dec", "Rel" })
        set (s, 0.5f);
    set ("DecCrv", 0.3f);
    set ("RelCrv", -0.3f);

    // At full sustain the decay has next to no height, so a vertical drag gives no usable
    // proportion and the curve must stay at 0.3.
    set ("Sus", 1.0f);
    drag (XadsrEditor::decayCurveHandle, 0, 30);
    EXPECT_FLOAT_EQ (get ("DecCrv"), 0.3f);

    set ("Sus", 0.0f);
    drag (XadsrEditor::releaseCurveHandle, 0, -30);
    // This also fails for a value that is not a number, as every comparison with one is false.
    EXPECT_GE (get ("RelCrv"), -1.0f);

    // So narrow an editor leaves no plot width to turn pixels into time, so the attack must stay
    // at 0.5.
    editor->setSize (50, 240);
    drag (XadsrEditor::attackPoint, 10, 0);
    drag (XadsrEditor::decayPoint, 10, 0);
    EXPECT_FLOAT_EQ (get ("Att"), 0.5f);

    // No plot height: every handle lies between neighbours at the same height.
    set ("Sus", 0.5f);
    editor->setSize (300, 40);
    // Written again because the release handle drag above may have changed it.
    set ("RelCrv", -0.3f);
    for (auto handle : { XadsrEditor::attackCurveHandle, XadsrEditor::decayCurveHandle, XadsrEditor::releaseCurveHandle })
        drag (handle, 0, 10);
    drag (XadsrEditor::decayPoint, 0, 10);
    EXPECT_FLOAT_EQ (get ("AttCrv"), 0.0f);
    EXPECT_FLOAT_EQ (get ("DecCrv"), 0.3f);
    EXPECT_FLOAT_EQ (get ("RelCrv"), -0.3f);
    EXPECT_FLOAT_EQ (get ("Sus"), 0.5f);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE (std::isfinite (plainValue (Parameters::getXadsrParameterId ("Osc1Freq", i), 1))) << i;
}

TEST_F (XadsrEditorTest, CurveHandleDragBendsTheCurve)
{
    set ("Att", 1.0f);
    // Index 170 lies near the middle of the attack's points, where a bend shows clearly. Pulling
    // the handle down must lower the curve there and give a positive curve value.
    const auto before = editor->getShape()[170];
    drag (XadsrEditor::attackCurveHandle, 0, 60);
    EXPECT_GT (get ("AttCrv"), 0.0f);
    EXPECT_LT (editor->getShape()[170], before);
}

TEST_F (XadsrEditorTest, SyncOnMovesATimeToTheNearestNoteLengthAndBackKeepsIt)
{
    processor->getDawSyncHandler().setTempo (100.0, juce::sendNotificationSync);
    juce::Slider slider;
    slider.setRange (0.0, 1.0, 0.0);
    // 0.25 s is stored with the unsynced scale. The flags of updateTimeSlider are the new sync
    // state and whether the value is converted to match it.
    slider.setValue (xmod::XadsrTimeRange::toNormalised (0.25f, false));

    editor->updateTimeSlider (slider, true, true);
    // 0.25 s at 100 BPM lies between 3/8 beat (0.225 s) and 1/2 beat (0.3 s).
    EXPECT_NEAR (slider.getValue(), xmod::XadsrTimeRange::toNormalised (3.0f / 8.0f, true), 1e-6);
    EXPECT_NEAR (slider.getInterval(), 1.0 / 33.0, 1e-9);

    editor->updateTimeSlider (slider, false, true);
    // Switching back keeps the note length's time, 3/8 * 0.6 = 0.225 s, and does not bring back
    // the earlier 0.25 s. An interval of 0 makes the slider continuous again.
    EXPECT_NEAR (xmod::XadsrTimeRange::fromNormalised ((float) slider.getValue(), false), 0.225f, 1e-4f);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.0);

    // Without conversion only the steps change.
    editor->updateTimeSlider (slider, true, false);
    // The wider tolerance leaves room for the slider to snap to its new steps.
    EXPECT_NEAR (xmod::XadsrTimeRange::fromNormalised ((float) slider.getValue(), false), 0.225f, 0.02f);
    EXPECT_NEAR (slider.getInterval(), 1.0 / 33.0, 1e-9);
}

TEST_F (XadsrEditorTest, SyncedTimesFollowTheTempoButTheCurveDoesNot)
{
    set ("Att", 0.5f);
    set ("Sync", 1.0f);
    ASSERT_TRUE (editor->isSynced());
    const auto shapeBefore = editor->getShape();
    const auto timeBefore = editor->getAttackTime();
    EXPECT_GT (timeBefore, 0.0f);

    processor->getDawSyncHandler().setTempo (60.0, juce::sendNotificationSync);
    editor->tick();
    // A doubled time at 60 BPM means the test counts on a start tempo of 120. The tick after the
    // tempo change lets the editor catch up.
    EXPECT_NEAR (editor->getAttackTime(), timeBefore * 2.0f, 1e-4f);
    EXPECT_EQ (editor->getShape(), shapeBefore);
}

TEST_F (XadsrEditorTest, DotRestsOnTheDecayPointDuringSustainAndHidesWhenIdle)
{
    set ("Att", 0.3f);
    set ("Dec", 0.4f);
    set ("Rel", 0.2f);
    set ("Del", 0.1f);
    auto& target = *dynamic_cast<XmoddedParameterBase*> (parameters().getParameter ("Osc1Freq", 1));
    auto* ring = target.getEnvelopeDisplayRing();
    ASSERT_NE (ring, nullptr);
    ASSERT_TRUE (ring->isCaptureEnabled());

    ring->offer (0.0f);
    // The ring takes elapsed envelope time. Delay, attack and decay added together mark the moment
    // the sustain begins, so the dot must sit on the decay point.
    ring->offer (editor->getDelayTime() + editor->getAttackTime() + editor->getDecayTime());
    editor->tick();
    const auto decayX = (float) editor->getPoint (XadsrEditor::decayPoint).getBounds().getCentreX();
    EXPECT_NEAR (editor->getRenderer().getPoint().x, decayX, 1.0f);
    EXPECT_TRUE (editor->getRenderer().isPointShown());

    // Nothing new was offered since the last tick, which the editor takes as an idle envelope.
    editor->tick();
    EXPECT_FALSE (editor->getRenderer().isPointShown());
}

TEST_F (XadsrEditorTest, OffsetEditingMirrorsDragsUnlessTheOtherLayerIsLocked)
{
    set ("Att", 0.0f);
    parameters().getOffsetEditManager().toggleOffsetEdit();
    // A sixth of the width adds about 0.5 to the attack, and the other layer must receive the same
    // value.
    drag (XadsrEditor::attackPoint, editor->getPlotArea().getWidth() / 6, 0);
    EXPECT_NEAR (plainValue ("Osc1FreqXadsrAtt", 2), get ("Att"), 1e-6f);
    EXPECT_GT (get ("Att"), 0.4f);

    // The lock call takes no layer and acts on the selected one, so layer 2 is selected for it and
    // layer 1 again before the drag.
    selectLayer (2);
    parameters().setParameterLocked ("Osc1FreqXadsrRel", true);
    selectLayer (1);
    drag (XadsrEditor::releasePoint, editor->getPlotArea().getWidth() / 6, 0);
    EXPECT_GT (get ("Rel"), 0.4f);
    EXPECT_FLOAT_EQ (plainValue ("Osc1FreqXadsrRel", 2), 0.0f);
}

TEST_F (XadsrEditorTest, FeedIsOffOnceTheEditorCloses)
{
    auto& target = *dynamic_cast<XmoddedParameterBase*> (parameters().getParameter ("Osc1Freq", 1));
    EXPECT_EQ (editor->getFeedSource(), &target);
    EXPECT_TRUE (target.getEnvelopeDisplayRing()->isCaptureEnabled());
    // The target belongs to the processor, so it can still be read after the editor is gone.
    editor.reset();
    EXPECT_FALSE (target.getEnvelopeDisplayRing()->isCaptureEnabled());
}
} // namespace
} // namespace osmira::testing

namespace osmira::testing
{
namespace
{
TEST_F (XadsrEditorTest, FeedStaysOnWhileAnotherViewStillShowsTheTarget)
{
    auto& target = *dynamic_cast<XmoddedParameterBase*> (parameters().getParameter ("Osc1Freq", 1));
    {
        helpers::XmodDisplayView other;
        other.show (&target);
        // The editor and the second view each count as one. Closing the editor leaves one view,
        // which is enough to keep both rings capturing.
        EXPECT_EQ (target.getNumDisplayViews(), 2);
        editor.reset();
        EXPECT_TRUE (target.getEnvelopeDisplayRing()->isCaptureEnabled());
        EXPECT_TRUE (target.getLfoDisplayRing()->isCaptureEnabled());

        // Switched on again after a pause, the rings start empty.
        target.getLfoDisplayRing()->offer (0.3f);
        // Showing nothing drops the last view and stops the capture. Showing the target again
        // starts it afresh, so the 0.3 offered before the pause must be gone.
        other.show (nullptr);
        other.show (&target);
        EXPECT_EQ (target.getLfoDisplayRing()->getNumReady(), 0);
    }
    // The second view ended with its block, and that alone must release the target and stop the
    // capture.
    EXPECT_FALSE (target.getLfoDisplayRing()->isCaptureEnabled());
    EXPECT_EQ (target.getNumDisplayViews(), 0);
}
} // namespace
} // namespace osmira::testing
