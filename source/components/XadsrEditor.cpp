/*
 * Lets the user shape a cross-modulation envelope by dragging points on its curve. A drag calls
 * dragValue(), which writes the sub-parameter and, while offset editing, its counterpart in the
 * other layer. The stored values change in the listener callbacks, which then call resized() to
 * place the points and rebuild the curve. Sync mode and tempo decide how a stage value turns into
 * seconds, so a change in either sends the values through the callbacks again. The display poll
 * runs tick(), which picks up tempo changes and moves the playhead to the newest value in the
 * target's ring.
 */
#include "components/XadsrEditor.h"

#include "parameters/Parameters.h"
#include "parameters/SyncableTimeRanges.h"
#include "parameters/XmoddedParameterBase.h"
#include "utils/FastMath.h"

namespace osmira::components
{
namespace
{
    const juce::Colour highlight { 0xffefeae6 };

    /** Sub-parameter suffix index (of the envelope's inlets) each listener follows. */
    constexpr int subParameterOf[] = { xmod::Xadsr::Delay,      xmod::Xadsr::Attack,       xmod::Xadsr::Decay,
                                       xmod::Xadsr::Sustain,    xmod::Xadsr::Release,      xmod::Xadsr::AttackCurve,
                                       xmod::Xadsr::DecayCurve, xmod::Xadsr::ReleaseCurve, xmod::Xadsr::Sync };

    // Used for both the dot and its hover outline, so the two always have the same form.
    juce::Path shapeOf (juce::Rectangle<float> box, bool diamond)
    {
        juce::Path path;
        if (diamond)
        {
            path.startNewSubPath (box.getCentreX(), box.getY());
            path.lineTo (box.getRight(), box.getCentreY());
            path.lineTo (box.getCentreX(), box.getBottom());
            path.lineTo (box.getX(), box.getCentreY());
            path.closeSubPath();
        }
        else
        {
            path.addEllipse (box);
        }
        return path;
    }
} // namespace

//==============================================================================
XadsrEditor::ControlPoint::ControlPoint()
{
    setSize (size, size);
    setRepaintsOnMouseActivity (true);
}

void XadsrEditor::ControlPoint::mouseDown (const juce::MouseEvent& e)
{
    // A new transaction per press keeps this drag apart from earlier edits in the undo history.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    // Horizontal drags are relative: they add the distance moved to the value held at the press,
    // so the point does not jump to the mouse.
    if (value != nullptr)
        dragStartValue = *value;
    if (auto* parent = getParentComponent())
        downPosition = e.getEventRelativeTo (parent).getMouseDownPosition();
    repaint();
}

// Turns the mouse position into a plain parameter value in -1..1 and hands it to onValueChange.
// Curve handles use the absolute height between their neighbours, the time points the horizontal
// distance from the press.
void XadsrEditor::ControlPoint::mouseDrag (const juce::MouseEvent& e)
{
    auto* editor = getParentComponent();
    if (value == nullptr || ! onValueChange || editor == nullptr)
        return;

    // Measured in the editor's coordinates, because the point itself moves while it is dragged and
    // its own coordinates would shift along with it.
    const auto p = e.getEventRelativeTo (editor).getPosition();
    const auto plotWidth = std::max (0, editor->getWidth() - 2 * inset);
    float v = 0.0f;

    if (vertical)
    {
        // The neighbours' heights span the handle's travel, whichever of them is higher; the
        // plot's edges stand in for a missing neighbour.
        const auto d = previous != nullptr ? previous->getY() : 0;
        const auto f = next != nullptr ? next->getY() : std::max (0, editor->getHeight() - 2 * inset);
        const auto lo = std::min (d, f);
        const auto hi = std::max (d, f);
        // Neighbours at the same height leave nothing to drag across.
        if (hi == lo)
            return;
        // Maps lo..hi to -1..1. With lo 4, hi 204 and the mouse at 78, (78 - 24 - 4) / 200 is
        // 0.25, which gives -0.5.
        v = ((float) (p.y - inset - lo) / (float) (hi - lo)) * 2.0f - 1.0f;
    }
    else
    {
        // One third of the plot is the full length of a stage, so dragging that far changes the
        // value by 1. In a plot 300 wide, 25 pixels to the right take 0.5 to 0.75.
        const auto third = plotWidth / 3;
        if (third == 0)
            return;
        v = (float) (p.x - downPosition.x) / (float) third + dragStartValue;
    }

    // The limit is shared by curves and times. For a time, snapStageValue() narrows it to 0..1
    // when the value comes back through the listener.
    onValueChange (juce::jlimit (-1.0f, 1.0f, v));
    if (onDrag)
        onDrag (e);
}

bool XadsrEditor::ControlPoint::hitTest (int x, int y)
{
    // The component is larger than its dot to leave room for the outline. With 40 and 16 the hit
    // square covers 12 to 27 in both directions, so the empty border does not catch clicks.
    const auto left = (getWidth() - dotSize) / 2;
    const auto top = (getHeight() - dotSize) / 2;
    return x >= left && x < left + dotSize && y >= top && y < top + dotSize;
}

void XadsrEditor::ControlPoint::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto held = isMouseButtonDown();

    if (isMouseOver() || held)
    {
        // Inset by one pixel, so that the two-pixel stroke, which reaches one pixel to either side
        // of the path, stays inside the component.
        const auto outline = shapeOf ({ 1.0f, 1.0f, w - 2.0f, h - 2.0f }, diamond);
        if (held)
        {
            g.setColour (highlight.withAlpha ((juce::uint8) 0x4c));
            g.fillPath (outline);
        }
        g.setColour (highlight);
        g.strokePath (outline, juce::PathStrokeType (2.0f));
    }

    g.setColour (pointColour);
    g.fillPath (shapeOf ({ (w - (float) dotSize) / 2.0f, (h - (float) dotSize) / 2.0f, (float) dotSize, (float) dotSize }, diamond));
}

//==============================================================================
XadsrEditor::XadsrEditor (Parameters& params, dsp::DawSyncHandler& tempoSource)
    : LayeredParameter ({}, &params), dawSync (tempoSource),
      numSyncDivisions (xmod::XadsrTimeRange::getSyncTable().size())
{
    for (int i = 0; i < numPoints; ++i)
    {
        auto& point = points[(size_t) i];
        // The handles sit between two corner points in PointIndex, so the entries before and after
        // a handle exist and are the ends of its stage.
        const auto handle = i == attackCurveHandle || i == decayCurveHandle || i == releaseCurveHandle;
        point.diamond = handle;
        point.vertical = handle;
        if (i != startPoint)
            point.undoManager = params.getUndoManager();
        if (handle)
        {
            point.previous = &points[(size_t) i - 1];
            point.next = &points[(size_t) i + 1];
        }
    }

    dawSync.addListener (this);
    // tick() compares the tempo with this value, so it has to start at the tempo the first times
    // are worked out with.
    appliedTempo = tempo.load();
    // The start point only marks the beginning of the curve and has no value to drag.
    points[startPoint].setInterceptsMouseClicks (false, false);

    // Links a point to the member it reads at the start of a drag and to the parameter it writes.
    // The point never writes the member itself; that is left to the listener callback. The curve
    // members hold the scaled value, not the parameter's, which does no harm as vertical drags
    // ignore dragStartValue.
    const auto bind = [this] (int pointIndex, float& member, ListenerIndex listener, int subParameter) {
        auto& point = points[(size_t) pointIndex];
        point.value = &member;
        point.onValueChange = [this, listener, subParameter] (float v) { dragValue (listener, subParameter, v); };
    };
    bind (attackPoint, attackValue, attackListener, xmod::Xadsr::Attack);
    bind (decayPoint, decayValue, decayListener, xmod::Xadsr::Decay);
    bind (releasePoint, releaseValue, releaseListener, xmod::Xadsr::Release);
    bind (attackCurveHandle, attackCurve, attackCurveListener, xmod::Xadsr::AttackCurve);
    bind (decayCurveHandle, decayCurve, decayCurveListener, xmod::Xadsr::DecayCurve);
    bind (releaseCurveHandle, releaseCurve, releaseCurveListener, xmod::Xadsr::ReleaseCurve);

    // The decay point works in two directions: onValueChange sets the decay time from the
    // horizontal movement, and this sets the sustain level from the height. The plot's top is 1
    // and its bottom 0, so with a span of 200 and the mouse at 74 the level is 1 - 50 / 200 =
    // 0.75. Positions outside the plot are cut to the parameter's range in writeThrough().
    points[decayPoint].onDrag = [this] (const juce::MouseEvent& e) {
        const auto span = std::max (0, getHeight() - 2 * inset);
        if (span == 0)
            return;
        const auto p = e.getEventRelativeTo (this).getPosition();
        dragValue (sustainListener, xmod::Xadsr::Sustain, 1.0f - (float) (p.y - inset) / (float) span);
    };

    // Builds the callback of one stage. The value is snapped first and the time derived from the
    // snapped value, so the drawn length and the playhead's timing agree.
    const auto stage = [this] (float& value, float& time) {
        return [this, &value, &time] (float v) {
            value = snapStageValue (v);
            time = timeOfStageValue (value);
            resized();
        };
    };
    // The parameter's -1..1 becomes a curve factor of -6..6 for curveValue(); -0.5 turns into -3.
    const auto curve = [this] (float& member) {
        return [this, &member] (float v) {
            member = v * 6.0f;
            resized();
        };
    };
    listeners[delayListener].setCallback (stage (delayValue, delayTime));
    listeners[attackListener].setCallback (stage (attackValue, attackTime));
    listeners[decayListener].setCallback (stage (decayValue, decayTime));
    listeners[releaseListener].setCallback (stage (releaseValue, releaseTime));
    listeners[sustainListener].setCallback ([this] (float v) {
        // Kept just off 0 and 1 so that both the decay, which falls from 1 to sustain, and the
        // release, which falls from sustain to 0, have some height left to cover.
        sustain = juce::jlimit (0.0001f, 0.9999f, v);
        resized();
    });
    listeners[attackCurveListener].setCallback (curve (attackCurve));
    listeners[decayCurveListener].setCallback (curve (decayCurve));
    listeners[releaseCurveListener].setCallback (curve (releaseCurve));
    // Synced mode places the stage values on an even grid with one step per table entry; five
    // divisions give an interval of 0.25. The mode flag and the range must both be new before the
    // times are delivered again, since the stage callbacks read both.
    listeners[syncListener].setCallback ([this] (float v) {
        synced = ! juce::approximatelyEqual (v, 0.0f);
        const auto interval = synced ? 1.0f / (float) std::max (1, numSyncDivisions - 1) : 0.0f;
        if (! juce::approximatelyEqual (interval, displayRange.interval))
        {
            displayRange = juce::NormalisableRange<float> (0.0f, 1.0f, interval, 1.0f);
            redeliverTimes();
        }
    });

    // The renderer is added before the points, so they lie above the curve and receive the mouse.
    addAndMakeVisible (renderer);
    for (auto& point : points)
        addAndMakeVisible (point);

    onActiveLayerChanged = [this] { updateColour(); };
    updateColour();
    updateAttachment();
}

XadsrEditor::~XadsrEditor()
{
    // The poll stops before the feed and the listeners are released, as tick() uses both.
    // Detaching the listeners ends callbacks that capture this object.
    displayPoll.stop();
    dawSync.removeListener (this);
    feed.show (nullptr);
    for (auto& listener : listeners)
        listener.detach();
}

juce::Rectangle<int> XadsrEditor::getPlotArea() const noexcept
{
    // The size is held at zero for an editor smaller than its two insets, so a negative width
    // never reaches the layout.
    return { inset, inset, std::max (0, getWidth() - 2 * inset), std::max (0, getHeight() - 2 * inset) };
}

// In free mode the interval is 0 and only the limits apply; in synced mode the value also moves to
// the nearest table step.
float XadsrEditor::snapStageValue (float v) const
{
    return displayRange.snapToLegalValue (juce::jlimit (0.0f, 1.0f, v));
}

// Finds the table entry for x and turns its beats into seconds: with five entries, x = 0.5 picks
// index 2, and an entry of 0.5 at 120 bpm lasts 0.25 s. The negated comparison also rejects a NaN
// tempo. An unusable tempo or index gives 0.
float XadsrEditor::syncedSeconds (float x, double bpm) const
{
    const auto& table = xmod::XadsrTimeRange::getSyncTable();
    const auto index = juce::roundToInt ((float) (numSyncDivisions - 1) * x);
    if (! juce::isPositiveAndBelow (index, table.size()) || ! (bpm > 0.0))
        return 0.0f;
    return (float) (table[index] * 60.0 / bpm);
}

float XadsrEditor::timeOfStageValue (float x) const
{
    if (synced)
        return syncedSeconds (x, tempo.load());
    // An exponential scale from 0.1 ms at 0 to 128 s at 1; the middle, 0.5, is about 0.113 s.
    return 0.0001f * fastPow (1280000.0f, x);
}

float XadsrEditor::curveValue (float x, float k, int stageType, float sustainLevel)
{
    return xmod::XadsrEnvelope::applyCurve (x, k, stageType, sustainLevel);
}

// Runs the stage callbacks again so that their times follow the current mode and tempo. The sync
// listener is left out because its own callback is one of the callers.
void XadsrEditor::redeliverTimes()
{
    for (int i = 0; i < numListeners; ++i)
        if (i != syncListener)
            listeners[(size_t) i].triggerUpdate();
}

void XadsrEditor::tempoChanged (double)
{
    // The argument is not used: tick() reads the shared tempo itself on the message thread, where
    // the components may be touched.
    tempoPending.store (true);
}

void XadsrEditor::updateAttachment()
{
    // The poll rests while the target changes and starts again only at the end, so it stays
    // stopped when the ID gives no target that can be modulated.
    displayPoll.stop();
    if (parameterID.isEmpty() || parameters == nullptr)
        return;

    auto* target = dynamic_cast<XmoddedParameterBase*> (parameters->getParameter (parameterID, 0));
    if (target == nullptr)
        return;

    feed.show (target);

    for (int i = 0; i < numListeners; ++i)
    {
        // The index i is a ListenerIndex, and subParameterOf lists its entries in that order; a
        // new listener needs its place in both.
        auto* parameter = parameters->getParameter (Parameters::getXadsrParameterId (parameterID, subParameterOf[i]), 0);
        if (parameter != nullptr)
            listeners[(size_t) i].setParameter (parameter);
    }

    displayPoll.start();
    updateColour();
}

bool XadsrEditor::tick()
{
    auto changed = false;

    // The flag is cleared before the tempo is read, so a change arriving in between sets it again
    // and is handled on the next tick. The comparison also finds a tempo that differs without a
    // notice.
    if (tempoPending.exchange (false) || ! juce::approximatelyEqual (tempo.load(), appliedTempo))
    {
        appliedTempo = tempo.load();
        redeliverTimes();
        changed = true;
    }

    auto* ring = feed.get() != nullptr ? feed.get()->getEnvelopeDisplayRing() : nullptr;
    if (ring == nullptr)
        return changed;

    int n = 0;
    // Empties the ring up to its capacity. Only the newest value sets the playhead; the older ones
    // are taken out so that it does not lag behind.
    for (float value; n < feedSize && ring->pop (value); ++n)
        feedBuffer[(size_t) n] = value;

    // A tick without values puts the playhead back at the start.
    setPlayhead (n < 1 ? 0.0f : feedBuffer[(size_t) n - 1]);
    return changed || n > 0;
}

// Maps elapsed seconds to a position in 0..1 across the three stages, each as wide as its stage
// value times a third. With a delay of 0.1, an attack time of 0.2 and an attack value of 0.6, t =
// 0.2 is halfway through the attack and gives 0.1.
void XadsrEditor::setPlayhead (float t)
{
    // Stage times can be 0, for instance when syncedSeconds() has no valid tempo. This floor keeps
    // the division in the release branch finite, and the limit at the end caps the result at 1.
    constexpr float minimum = 0.000001f;
    const auto third = 1.0f / 3.0f;
    float pos = 0.0f;

    if (t <= delayTime)
        pos = 0.0f;
    else if (t <= delayTime + attackTime)
        pos = (t - delayTime) / std::max (attackTime, minimum) * attackValue * third;
    else if (t <= delayTime + attackTime + decayTime)
        pos = (t - delayTime - attackTime) / std::max (decayTime, minimum) * decayValue * third + attackValue * third;
    else
        pos = (t - delayTime - attackTime - decayTime) / std::max (releaseTime, minimum) * releaseValue * third
              + (attackValue + decayValue) * third;

    renderer.setPosition (juce::jlimit (0.0f, 1.0f, pos));
}

// Runs on a change of size and after each listener callback, so it is the one place where stored
// values become positions.
void XadsrEditor::resized()
{
    const auto plot = getPlotArea();
    renderer.setBounds (getLocalBounds());

    const auto third = (float) plot.getWidth() / 3.0f;
    const auto centre = [] (ControlPoint& point, float x, float y) {
        point.setBounds ((int) x - ControlPoint::size / 2, (int) y - ControlPoint::size / 2, ControlPoint::size, ControlPoint::size);
    };
    const auto px = (float) plot.getX();
    // Each stage begins where the one before ends. With a plot 300 wide starting at 24, an attack
    // of 0.5 ends at 74 and a decay of 0.25 at 99, so a longer attack pushes all later points to
    // the right.
    const auto attackX = px + third * attackValue;
    const auto decayX = attackX + third * decayValue;
    const auto releaseX = decayX + third * releaseValue;
    const auto decayY = (float) plot.getY() + (1.0f - sustain) * (float) plot.getHeight();
    centre (points[startPoint], px, (float) plot.getBottom());
    centre (points[attackPoint], attackX, (float) plot.getY());
    centre (points[decayPoint], decayX, decayY);
    centre (points[releasePoint], releaseX, (float) plot.getBottom());

    updateShape();

    const auto placeHandle = [this, &plot, &centre] (int handle, float x0, float x1, float level) {
        auto& point = points[(size_t) handle];
        // A stage of no length has no curve to bend, so its handle is hidden instead of covering
        // the corner points.
        if (juce::approximatelyEqual (x0, x1))
        {
            point.setVisible (false);
            return;
        }
        point.setVisible (true);
        centre (point, (x0 + x1) / 2.0f, (1.0f - level) * (float) plot.getHeight() + (float) plot.getY());
    };
    // Each handle sits at the level its curve gives for the middle of the stage's range: 0.5 for
    // the attack, halfway between sustain and 1 for the decay, half of sustain for the release.
    // With sustain 0.4 the decay's input is 0.7 and the release's 0.2.
    placeHandle (attackCurveHandle, px, attackX, curveValue (0.5f, attackCurve, xmod::XadsrEnvelope::attack, sustain));
    placeHandle (decayCurveHandle, attackX, decayX,
                 curveValue (sustain + 0.5f * (1.0f - sustain), decayCurve, xmod::XadsrEnvelope::decay, sustain));
    placeHandle (releaseCurveHandle, decayX, releaseX, curveValue (0.5f * sustain, releaseCurve, xmod::XadsrEnvelope::release, sustain));
}

// Samples the three curves one after another into the renderer's array. Entry 0 and whatever
// follows the release stay 0, and each loop checks the array's size because the stages share one
// running index.
void XadsrEditor::updateShape()
{
    shape.fill (0.0f);
    constexpr int size = LineRenderer::numPoints;
    int i = 1;

    // The stage value sets how many entries a stage fills: 0.5 gives 170.5, so 170 entries with t
    // growing by 1 / 170.5.
    const auto a = attackValue * (float) pointsPerStage;
    auto t = 0.0f;
    for (; i <= (int) a && i < size; ++i)
    {
        shape[(size_t) i] = curveValue (t, attackCurve, xmod::XadsrEnvelope::attack, sustain);
        t += 1.0f / std::max (a, 1.0f);
    }

    // Without an attack, a single entry at full level makes the line rise at once, so the decay
    // still starts from the top.
    if (juce::approximatelyEqual (attackValue, 0.0f) && i < size)
        shape[(size_t) i++] = 1.0f;

    const auto c = decayValue * (float) pointsPerStage;
    if (c > 0.0f)
    {
        // From here on t is a level, not a time: it falls from 1 towards sustain here, and from
        // sustain towards 0 in the release.
        t = 1.0f;
        for (int j = 0; j < (int) c && i < size; ++j, ++i)
        {
            shape[(size_t) i] = curveValue (t, decayCurve, xmod::XadsrEnvelope::decay, sustain);
            t -= (1.0f - sustain) / std::max (c, 1.0f);
        }
    }

    const auto e = releaseValue * (float) pointsPerStage;
    if (e > 0.0f)
    {
        t = sustain;
        for (int j = 0; j < (int) e && i < size; ++j, ++i)
        {
            shape[(size_t) i] = curveValue (t, releaseCurve, xmod::XadsrEnvelope::release, sustain);
            t -= sustain / std::max (e, 1.0f);
        }
    }

    renderer.setData (shape.data());
    repaint();
}

void XadsrEditor::updateColour()
{
    if (parameters == nullptr)
        return;
    const auto c = parameters->getParameterColour (parameterID);
    // Points and editor start with the same default colour, which lets this early return hold
    // before any colour has been applied.
    if (c == colour)
        return;
    colour = c;
    for (auto& point : points)
        if (point.pointColour != c)
        {
            point.pointColour = c;
            point.repaint();
        }
    repaint();
}

// Writes a plain value to the listener's parameter as a complete gesture. A missing parameter or a
// value that is not finite is dropped before the host sees it.
void XadsrEditor::writeThrough (ListenerIndex listener, float plainValue)
{
    auto* parameter = listeners[(size_t) listener].getParameter();
    if (parameter == nullptr || ! std::isfinite (plainValue))
        return;

    const auto& range = parameter->getNormalisableRange();
    const auto value = juce::approximatelyEqual (range.interval, 1.0f) ? std::round (plainValue) : plainValue;
    parameter->beginChangeGesture();
    // Snapping works in plain units and also cuts the value to the range, so it has to come before
    // the conversion to 0..1.
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    parameter->endChangeGesture();
}

void XadsrEditor::dragValue (ListenerIndex listener, int subParameterIndex, float v)
{
    writeThrough (listener, v);
    mirrorToOtherLayer (subParameterIndex, v);
}

void XadsrEditor::mirrorToOtherLayer (int subParameterIndex, float plainValue)
{
    // Writes only while offset editing is switched on or its key is held, and only for a
    // sub-parameter that exists per layer.
    if (parameterID.isEmpty() || parameters == nullptr)
        return;

    const auto& offsetEdit = parameters->getOffsetEditManager();
    const auto id = Parameters::getXadsrParameterId (parameterID, subParameterIndex);
    if (! (offsetEdit.isOffsetEditEnabled() || offsetEdit.isAltHeld()) || ! parameters->isLayerParameterId (id))
        return;

    // Layers are numbered 1 and 2; any active layer but 2 gives 2 as the other one. A locked
    // parameter there keeps its value.
    const auto other = parameters->getActiveLayerManager().getActiveLayer() == 2 ? 1 : 2;
    auto* parameter = parameters->getParameter (id, other);
    if (parameter == nullptr || parameters->isParameterLocked (id, other))
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    parameter->endChangeGesture();
}

void XadsrEditor::updateTimeSlider (juce::Slider& slider, bool nowSynced, bool convert)
{
    const auto interval = nowSynced ? 1.0 / (double) std::max (1, numSyncDivisions - 1) : 0.0;
    // The old range and position are read before the slider gets its new range, because they are
    // needed to work out the time it stood for.
    const juce::NormalisableRange<double> oldRange (slider.getMinimum(), slider.getMaximum(), slider.getInterval(), slider.getSkewFactor());
    const auto oldNormalised = (float) oldRange.convertTo0to1 (slider.getValue());
    slider.setNormalisableRange ({ 0.0, 1.0, interval, 1.0 });

    // An unchanged interval means an unchanged mode, so the position already stands for the right
    // time.
    if (! convert || juce::approximatelyEqual (interval, oldRange.interval))
        return;

    const auto bpm = dawSync.getTempo();
    // Only the synced range has steps, so the old interval tells which mode the slider was in.
    const auto wasSynced = oldRange.interval > 0.0;
    const auto t = wasSynced ? syncedSeconds (oldNormalised, bpm) : 0.0001f * fastPow (1280000.0f, oldNormalised);

    float result = 0.0f;
    if (nowSynced)
    {
        const auto& table = xmod::XadsrTimeRange::getSyncTable();
        auto best = 0;
        auto bestDistance = std::numeric_limits<float>::max();
        // Takes the division closest in seconds; a tie keeps the earlier entry. At 120 bpm,
        // entries of 0.25 and 0.5 last 0.125 s and 0.25 s, so 0.2 s goes to 0.5. The lower limit
        // on the tempo prevents a division by zero.
        for (int i = 0; i < table.size(); ++i)
        {
            const auto distance = std::abs (t - (float) (table[i] * 60.0 / std::max (bpm, 1.0)));
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = i;
            }
        }
        result = xmod::XadsrTimeRange::toNormalised (table[best], true);
    }
    else
    {
        result = xmod::XadsrTimeRange::toNormalised (t, false);
    }

    // Sent synchronously, so the slider's listeners have the converted value before this method
    // returns.
    slider.setValue (result, juce::sendNotificationSync);
    slider.repaint();
}
} // namespace osmira::components
