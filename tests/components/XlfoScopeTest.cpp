/*
 * Drives XlfoScope by hand: a test offers values to the display ring of the target parameter,
 * calls tick() where a timer would, and reads the trace, the alphas and the button states back
 * through the scope's getters. Clicks are made by calling the buttons' callbacks directly, and
 * shape() then confirms whether the choice reached the parameter. With a non-zero amount and no
 * new values, the trace gives way to a picture of the chosen waveform after a run of silent ticks;
 * several tests check when that starts, when it ends and what undoes it. Order matters here: the
 * amount is set before the silent ticks, and the ring is fetched once a scope exists.
 */
#include "ComponentTestFixture.h"
#include "components/XlfoScope.h"
#include "parameters/XmoddedParameterBase.h"

namespace osmira::testing
{
namespace
{
using components::XlfoScope;

/** A scope whose pointer position the test decides. */
class ScopeUnderTest : public XlfoScope
{
public:
    using XlfoScope::XlfoScope;
    // Takes effect through tick(): the tests change it and then tick before they look at the hover
    // state.
    bool pointerOver = false;

protected:
    bool isPointerOver() const override { return pointerOver; }
};

class XlfoScopeTest : public ComponentFixture
{
public:
    XmoddedParameterBase& target (const juce::String& id = "Osc1Freq", int layer = 1)
    {
        // Precondition: id and layer must name a parameter of this type, because the result of the
        // cast is dereferenced directly.
        return *dynamic_cast<XmoddedParameterBase*> (parameters().getParameter (id, layer));
    }

    // Also dereferenced directly, so the tests call it after a scope has been built on the target.
    xmod::Xlfo::Ring& ring() { return *target().getLfoDisplayRing(); }

    int shape (int layer = 1) { return juce::roundToInt (plainValue ("Osc1FreqXlfoShp", layer)); }

    // Drops the result of scope.tick(); a test that needs to know whether something changed calls
    // scope.tick() itself.
    static void tick (XlfoScope& scope, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            scope.tick();
    }
};

TEST_F (XlfoScopeTest, StaticPicturesFollowTheirFormulas)
{
    // The three points fit one cycle of 1024 samples that starts at zero: the peak lies at a
    // quarter (256) and the trough at three quarters (768).
    const auto& triangle = *XlfoScope::getWaveformPicture (1);
    EXPECT_FLOAT_EQ (triangle[256], 1.0f);
    EXPECT_FLOAT_EQ (triangle[768], -1.0f);
    EXPECT_FLOAT_EQ (triangle[0], 0.0f);
    EXPECT_FLOAT_EQ ((*XlfoScope::getWaveformPicture (0))[256], 1.0f);
    // The jump lies between samples 512 and 513, so sample 512 still belongs to the high half.
    EXPECT_FLOAT_EQ ((*XlfoScope::getWaveformPicture (4))[512], 1.0f);
    EXPECT_FLOAT_EQ ((*XlfoScope::getWaveformPicture (4))[513], -1.0f);
    EXPECT_FLOAT_EQ ((*XlfoScope::getWaveformPicture (5))[600], 0.0f);
    // Indices 0 to 7 have a picture; the neighbours on both sides give null instead of being
    // clamped to the nearest one.
    EXPECT_EQ (XlfoScope::getWaveformPicture (8), nullptr);
    EXPECT_EQ (XlfoScope::getWaveformPicture (-1), nullptr);

    const auto& noise = *XlfoScope::getWaveformPicture (6);
    EXPECT_NEAR (noise[0], -0.146f, 1e-6f);
    for (int i = 0; i < XlfoScope::traceSize; ++i)
    {
        EXPECT_GE (noise[(size_t) i], -0.82f);
        EXPECT_LE (noise[(size_t) i], 1.0f);
        // Neighbouring samples may differ by at most 0.2; the extra 1e-6 absorbs float rounding in
        // the subtraction. The first sample has no predecessor, hence the guard.
        if (i > 0)
            EXPECT_LE (std::abs (noise[(size_t) i] - noise[(size_t) i - 1]), 0.2f + 1e-6f);
        const auto r = (*XlfoScope::getWaveformPicture (7))[(size_t) i];
        EXPECT_GE (r, -1.0f);
        EXPECT_LE (r, 1.0f);
    }
}

TEST_F (XlfoScopeTest, ArrowsWrapBetweenFirstAndLastWaveform)
{
    XlfoScope scope (parameters());
    ASSERT_NE (scope.getShapeParameter(), nullptr);
    ASSERT_EQ (shape(), 0);

    // From 0 the left arrow wraps to 7 and the right arrow wraps back to 0; the third click shows
    // that the step after a wrap is an ordinary one, to 1.
    scope.getLeftArrow().onClick();
    EXPECT_EQ (shape(), 7);
    scope.getRightArrow().onClick();
    EXPECT_EQ (shape(), 0);
    scope.getRightArrow().onClick();
    EXPECT_EQ (shape(), 1);
}

TEST_F (XlfoScopeTest, MidiLearnBlocksArrowsAndWaveformClicks)
{
    XlfoScope scope (parameters());
    processor->getMidiCCManager().setLearnEnabled (true);
    scope.getLeftArrow().onClick();
    scope.getWaveformButton (5).onClick();
    EXPECT_EQ (shape(), 0);
    EXPECT_EQ (scope.getName(), "L1Osc1FreqXlfoShp");
    processor->getMidiCCManager().setLearnEnabled (false);
    // The same click now works, so the unchanged 0 above came from learn mode and not from a dead
    // button.
    scope.getWaveformButton (5).onClick();
    EXPECT_EQ (shape(), 5);
}

TEST_F (XlfoScopeTest, GridOfWaveformButtonsIsCentred)
{
    XlfoScope scope (parameters());
    // The plot area is inset by 24 on each side: 200 - 48 = 152 wide and 240 - 48 = 192 high. Two
    // columns of 48 need 96, so the left one starts at 24 + (152 - 96) / 2 = 52 and the right one
    // at 100.
    scope.setSize (200, 240);
    EXPECT_EQ (scope.getPlotArea(), juce::Rectangle<int> (24, 24, 152, 192));
    for (int k = 0; k < XlfoScope::numWaveforms; ++k)
        EXPECT_EQ (scope.getWaveformButton (k).getBounds(), juce::Rectangle<int> (k % 2 == 0 ? 52 : 100, 24 + 48 * (k / 2), 48, 48)) << k;
}

TEST_F (XlfoScopeTest, SamplesShowAtOnceAndSilenceFadesToTheWaveformAfter31Ticks)
{
    // A non-zero amount is needed for the fade: at zero the scope stays on the trace however long
    // the silence lasts.
    setPlainValue ("Osc1FreqXlfoAmnt", 1, 0.5f);
    XlfoScope scope (parameters());
    ASSERT_TRUE (ring().isCaptureEnabled());

    for (auto v : { 0.25f, -0.5f, 0.75f })
        ring().offer (v);
    tick (scope);
    const auto& trace = scope.getTrace();
    // The write index is the slot to be filled next, so the newest sample is one behind it. Adding
    // traceSize before the modulo keeps the operand from going negative when the index is 0.
    const auto last = (scope.getWriteIndex() + XlfoScope::traceSize - 1) % XlfoScope::traceSize;
    EXPECT_FLOAT_EQ (trace[(size_t) last], 0.75f);
    EXPECT_FLOAT_EQ (trace[(size_t) (last + XlfoScope::traceSize - 2) % XlfoScope::traceSize], 0.25f);

    // The tick above consumed the three values, so silence counts from here: 30 ticks leave the
    // trace at full strength and the 31st starts the fade.
    tick (scope, 30);
    EXPECT_FALSE (scope.isFadingToShape());
    EXPECT_FLOAT_EQ (scope.getTraceAlpha(), 1.0f);
    tick (scope);
    EXPECT_TRUE (scope.isFadingToShape());

    tick (scope, 28);
    EXPECT_GT (scope.getTraceAlpha(), 0.0f);
    EXPECT_FALSE (scope.isShowingShape());
    tick (scope, 40);
    EXPECT_TRUE (scope.isShowingShape());
    EXPECT_FLOAT_EQ (scope.getShapeAlpha(), 1.0f);
    EXPECT_FALSE (scope.isFadingToShape());

    // One value is enough to undo a finished fade, and in a single tick: both alphas jump, with no
    // fade back.
    ring().offer (0.1f);
    tick (scope);
    EXPECT_FLOAT_EQ (scope.getTraceAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (scope.getShapeAlpha(), 0.0f);
    EXPECT_FALSE (scope.isShowingShape());
}

TEST_F (XlfoScopeTest, ATickReportsChangeUntilTheScopeRestsAndAgainWhenValuesArrive)
{
    // What the display poll follows: a resting scope is looked at a few times a second, a changing one every frame.
    setPlainValue ("Osc1FreqXlfoAmnt", 1, 0.5f);
    ScopeUnderTest scope (parameters());
    scope.setSize (192, 192);

    for (int i = 0; i < 40; ++i)
    {
        // The sine's argument runs on from one tick to the next (20 * i + v), so the ring receives
        // one continuous wave, 20 values per tick.
        for (int v = 0; v < 20; ++v)
            ring().offer (std::sin (0.1f * (float) (20 * i + v)));
        ASSERT_TRUE (scope.tick()) << "values arrive at tick " << i;
    }

    // Silence: the trace scrolls out to the centre line, then fades to the waveform's picture.
    int ticksToRest = 0;
    // The tick that finally reports no change is not counted. The limit turns a scope that keeps
    // reporting changes into a failed expectation instead of an endless loop.
    while (scope.tick() && ticksToRest < 10000)
        ++ticksToRest;
    EXPECT_GT (ticksToRest, XlfoScope::idleTicksBeforeFade);
    EXPECT_LT (ticksToRest, 10000);
    EXPECT_TRUE (scope.isShowingShape());
    EXPECT_FALSE (scope.isFadingToShape());
    EXPECT_FALSE (scope.tick()) << "a resting scope stays at rest";

    // The selector under the mouse is live; leaving it rests again.
    scope.pointerOver = true;
    EXPECT_TRUE (scope.tick());
    scope.pointerOver = false;
    // The tick right after the pointer leaves may still report a change, so its result is dropped
    // and rest is expected from the next one.
    tick (scope);
    EXPECT_FALSE (scope.tick());

    ring().offer (0.5f);
    EXPECT_TRUE (scope.tick()) << "a new value wakes it";
}

TEST_F (XlfoScopeTest, ZeroAmountShowsTheTraceWhateverWasShown)
{
    setPlainValue ("Osc1FreqXlfoAmnt", 1, 0.5f);
    XlfoScope scope (parameters());
    tick (scope, 70);
    ASSERT_TRUE (scope.isShowingShape());
    // No tick follows before the getters are read, so the change of amount itself must bring the
    // trace back. The 70 ticks afterwards are as many as led to the picture above.
    setPlainValue ("Osc1FreqXlfoAmnt", 1, 0.0f);
    EXPECT_FLOAT_EQ (scope.getTraceAlpha(), 1.0f);
    EXPECT_FALSE (scope.isShowingShape());
    tick (scope, 70);
    EXPECT_FALSE (scope.isShowingShape());
}

TEST_F (XlfoScopeTest, HoverShowsTheSelectorAtOnceAndLeavingHidesIt)
{
    ScopeUnderTest scope (parameters());
    scope.setSize (192, 192);
    scope.pointerOver = true;
    tick (scope);
    EXPECT_TRUE (scope.isHovered());
    EXPECT_FLOAT_EQ (scope.getShapeAlpha(), 1.0f);
    EXPECT_TRUE (scope.getWaveformButton (3).isVisible());
    // State 2 marks the chosen waveform, 1 one under the mouse and 0 the others; choosing number 5
    // below moves the 2 there and returns button 0 to 0.
    EXPECT_EQ (scope.getWaveformButton (0).state, 2);
    EXPECT_EQ (scope.getWaveformButton (3).state, 0);

    scope.getWaveformButton (3).onHover (true);
    EXPECT_EQ (scope.getWaveformButton (3).state, 1);
    scope.getWaveformButton (5).onClick();
    EXPECT_EQ (shape(), 5);
    EXPECT_EQ (scope.getWaveformButton (5).state, 2);
    EXPECT_EQ (scope.getWaveformButton (0).state, 0);

    scope.pointerOver = false;
    tick (scope);
    EXPECT_FALSE (scope.isHovered());
    EXPECT_FALSE (scope.getWaveformButton (3).isVisible());
}

TEST_F (XlfoScopeTest, OffsetEditingChoosesTheWaveformOnBothLayersUnlessLocked)
{
    XlfoScope scope (parameters());
    parameters().getOffsetEditManager().toggleOffsetEdit();
    scope.setWaveform (3);
    EXPECT_EQ (shape (1), 3);
    EXPECT_EQ (shape (2), 3);

    // setParameterLocked takes no layer, so layer 2 is selected first to put the lock there. Layer
    // 1 is selected again before the scope writes, and layer 2 then keeps its 3.
    selectLayer (2);
    parameters().setParameterLocked ("Osc1FreqXlfoShp", true);
    selectLayer (1);
    scope.setWaveform (6);
    EXPECT_EQ (shape (1), 6);
    EXPECT_EQ (shape (2), 3);
}

TEST_F (XlfoScopeTest, FeedIsOnWhileShownAndOffAfterRetargetOrClose)
{
    auto* ring1 = static_cast<xmod::Xlfo::Ring*> (nullptr);
    {
        XlfoScope scope (parameters());
        EXPECT_EQ (scope.getFeedSource(), &target());
        ring1 = target().getLfoDisplayRing();
        ASSERT_NE (ring1, nullptr);
        EXPECT_TRUE (ring1->isCaptureEnabled());

        scope.setAttachment ("FilterCutoff");
        ASSERT_NE (target ("FilterCutoff").getLfoDisplayRing(), nullptr);
        EXPECT_TRUE (target ("FilterCutoff").getLfoDisplayRing()->isCaptureEnabled());
        EXPECT_FALSE (ring1->isCaptureEnabled());
    }
    // The scope has been destroyed by now, so its destructor must have switched off the capture of
    // the last target.
    EXPECT_FALSE (target ("FilterCutoff").getLfoDisplayRing()->isCaptureEnabled());
}

TEST_F (XlfoScopeTest, LayerSwitchRebindsThroughTheSection)
{
    XlfoScope scope (parameters());
    selectLayer (2);
    // The id is the one already attached and just the selected layer differs, so setAttachment
    // must not return early on an equal id.
    scope.setAttachment ("Osc1Freq");
    EXPECT_EQ (scope.getName(), "L2Osc1FreqXlfoShp");
    EXPECT_EQ (scope.getFeedSource(), &target ("Osc1Freq", 2));
    EXPECT_FALSE (target ("Osc1Freq", 1).getLfoDisplayRing()->isCaptureEnabled());
}
} // namespace
} // namespace osmira::testing

namespace osmira::testing
{
namespace
{
TEST_F (XlfoScopeTest, LayerBTargetsShowTheLayerBImagesWhereTheyExist)
{
    // The last argument gives each strip its own pixel value, which lets frameAt tell below which
    // image was really loaded: 50 means the sine's layer-B strip.
    writeArchive ({ { "buttons/xlfo-left-arrow.png", makeFlatStrip (2, 20, 40, 10) },
                    { "buttons/xlfo-left-arrow-b.png", makeFlatStrip (2, 20, 40, 20) },
                    { "buttons/xlfo-right-arrow.png", makeFlatStrip (2, 20, 40, 30) },
                    { "buttons/xlfo-sine.png", makeFlatStrip (3, 48, 48, 40) },
                    { "buttons/xlfo-sine-b.png", makeFlatStrip (3, 48, 48, 50) } });
    XlfoScope scope (parameters());
    scope.setSize (192, 192);
    // The 20 x 40 arrows sit 2 from the edges and are centred vertically: y = (192 - 40) / 2 = 76,
    // and the right one starts at 192 - 2 - 20 = 170.
    EXPECT_EQ (scope.getLeftArrow().getBounds(), juce::Rectangle<int> (2, 76, 20, 40));
    EXPECT_EQ (scope.getRightArrow().getBounds(), juce::Rectangle<int> (170, 76, 20, 40));
    EXPECT_EQ (scope.getLeftArrow().currentImage, "buttons/xlfo-left-arrow.png");

    selectLayer (2);
    scope.setAttachment ("Osc1Freq");
    EXPECT_EQ (scope.getLeftArrow().currentImage, "buttons/xlfo-left-arrow-b.png");
    EXPECT_EQ (scope.getRightArrow().currentImage, "buttons/xlfo-right-arrow.png") << "no layer-B variant";
    EXPECT_EQ (scope.getWaveformButton (0).currentImage, "buttons/xlfo-sine-b.png");
    EXPECT_EQ (frameAt (scope.getWaveformButton (0).strip.getImage(), 1, 1), 50);

    selectLayer (1);
    scope.setAttachment ("Osc1Freq");
    EXPECT_EQ (scope.getWaveformButton (0).currentImage, "buttons/xlfo-sine.png");
}
} // namespace
} // namespace osmira::testing
