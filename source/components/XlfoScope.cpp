/*
 * Shows a cross-modulation LFO as a scrolling trace, fades to a picture of the selected waveform
 * when no values arrive, and offers waveform buttons while the pointer is over it. The poll's
 * tick() drives nearly everything: it moves ring values into the circular trace buffer, updates
 * the hover state, lets updateMode() choose between trace and picture, advances a fade and
 * requests the smallest repaint that will do. The two alpha values together with showingShape and
 * fadingToShape hold the display state that painting and the buttons read. Clicks and arrows go
 * through setWaveform(), which writes the shape parameter and, while offset editing, the other
 * layer's as well.
 */
#include "components/XlfoScope.h"

#include "editor/GuiResources.h"
#include "helpers/MidiLearnLookup.h"
#include "lookandfeel/Colours.h"
#include "parameters/ParameterInt.h"
#include "parameters/Parameters.h"
#include "parameters/XmoddedParameterBase.h"

#include <algorithm>
#include <cmath>

namespace osmira::components
{
namespace
{
    using Picture = std::array<float, XlfoScope::traceSize>;

    // The order is that of the shape parameter's values and of the pictures in makePictures():
    // button k writes value k, so the three must stay in step.
    const char* const waveformImages[XlfoScope::numWaveforms] = {
        "buttons/xlfo-sine.png",   "buttons/xlfo-triangle.png",     "buttons/xlfo-ramp-up.png", "buttons/xlfo-ramp-down.png",
        "buttons/xlfo-square.png", "buttons/xlfo-unipolar-squ.png", "buttons/xlfo-noise.png",   "buttons/xlfo-rnd-sine.png",
    };

    /** A stepped noise pattern: held values that move by at most 0.2 per step, kept in -0.82..1. */
    Picture makeNoisePicture()
    {
        Picture p {};
        // A fixed seed gives the same picture on every run.
        juce::Random random (0x51a7e);
        auto value = -0.146f;
        for (int i = 0; i < XlfoScope::traceSize; ++i)
        {
            // The first 16 entries hold the starting value. A step from 0.95 by 0.15 would reach
            // 1.1 and is held at 1.
            if (i > 0 && i % 16 == 0)
                value = juce::jlimit (-0.82f, 1.0f, value + (random.nextFloat() * 2.0f - 1.0f) * 0.2f);
            p[(size_t) i] = value;
        }
        return p;
    }

    /** A smooth random wave: cosine steps between random points, starting at 0. */
    Picture makeRandomSinePicture()
    {
        Picture p {};
        juce::Random random (0x2b0c5);
        constexpr int segment = 128;
        float from = 0.0f;
        float to = random.nextFloat() * 2.0f - 1.0f;
        for (int i = 0; i < XlfoScope::traceSize; ++i)
        {
            if (i > 0 && i % segment == 0)
            {
                // Each segment starts at the point where the last one was heading, so the wave has
                // no jumps.
                from = to;
                to = random.nextFloat() * 2.0f - 1.0f;
            }
            const auto t = (float) (i % segment) / (float) segment;
            // The cosine takes t from 0 to 1 with no slope at either end, so the segments also
            // join without a corner; t = 0.5 gives 0.5.
            const auto smooth = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * t);
            p[(size_t) i] = from + (to - from) * smooth;
        }
        return p;
    }

    // Computes one cycle of each waveform. The break points 256, 512, 768 and 1024 are written as
    // numbers for a cycle of 1024 entries, so they have to change together with traceSize.
    std::array<Picture, XlfoScope::numWaveforms> makePictures()
    {
        std::array<Picture, XlfoScope::numWaveforms> pictures {};
        constexpr int n = XlfoScope::traceSize;
        for (int i = 0; i < n; ++i)
        {
            const auto x = (float) i;
            // The first and last entries of the ramps and the square wave are 0, so their pictures
            // begin and end on the centre line with a vertical edge.
            const auto inner = i > 0 && i < n - 1;
            pictures[0][(size_t) i] = std::sin (juce::MathConstants<float>::twoPi * x / (float) n);
            // Three straight pieces: up to 1 at 256, down through 0 at 512 to -1 at 768, then back
            // up towards 0.
            pictures[1][(size_t) i] = i <= 256 ? x / 256.0f : (i <= 768 ? (512.0f - x) / 256.0f : (x - 1024.0f) / 256.0f);
            pictures[2][(size_t) i] = inner ? (x - 512.0f) / 512.0f : 0.0f;
            pictures[3][(size_t) i] = -pictures[2][(size_t) i];
            pictures[4][(size_t) i] = ! inner ? 0.0f : (i <= 512 ? 1.0f : -1.0f);
            pictures[5][(size_t) i] = i >= 1 && i <= 512 ? 1.0f : 0.0f;
        }
        pictures[6] = makeNoisePicture();
        pictures[7] = makeRandomSinePicture();
        return pictures;
    }

    // getTraceArea() derives its margin from this thickness and from the mitred joints, so a
    // different stroke style affects the area that is repainted.
    const juce::PathStrokeType traceStroke { 1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
} // namespace

//==============================================================================
XlfoScope::WaveformButton::WaveformButton (const juce::String& imageName)
    : juce::Button ("Xlfo Waveform"), strip (this, imageName, 3, false), imageA (imageName), imageB (getLayerBImageName (imageName)),
      currentImage (imageName), hasImageB (imageB.isNotEmpty())
{
    // The frame shown is the one setState() chooses through the strip's proportion. The button
    // takes the size of a single frame.
    strip.useFixedProportion = true;
    setWantsKeyboardFocus (false);
    setSize (strip.getFrameWidth(), strip.getFrameHeight());
}

// The button's own hover and press flags are ignored: the picture depends on the selection and
// hover index held by the scope.
void XlfoScope::WaveformButton::paintButton (juce::Graphics& g, bool, bool)
{
    strip.setBounds (getLocalBounds());
    strip.paint (g);
}

void XlfoScope::WaveformButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    if (onHover)
        onHover (true);
}

void XlfoScope::WaveformButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    if (onHover)
        onHover (false);
}

// Falls back to the first image when there is none for layer B. Comparing names first avoids
// loading the same image again on each layer update.
void XlfoScope::WaveformButton::useLayerBImage (bool useB)
{
    const auto& wanted = useB && hasImageB ? imageB : imageA;
    if (wanted == currentImage)
        return;
    currentImage = wanted;
    strip.loadGuiImageIntoStrip (currentImage, 3, false);
    repaint();
}

// Takes 2 for the selected waveform, 1 for the one under the pointer and 0 for the rest, mapped to
// proportions 1, 0.5 and 0 over the strip's three frames.
void XlfoScope::WaveformButton::setState (int newState)
{
    if (newState == state)
        return;
    state = newState;
    strip.proportion = state == 2 ? 1.0f : (state == 1 ? 0.5f : 0.0f);
    strip.repaint();
    repaint();
}

//==============================================================================
XlfoScope::ArrowButton::ArrowButton (const juce::String& name, const juce::String& imageName)
    : juce::Button (name), strip (this, imageName, 2, false), imageA (imageName), imageB (getLayerBImageName (imageName)),
      currentImage (imageName), hasImageB (imageB.isNotEmpty())
{
    strip.useFixedProportion = true;
    setWantsKeyboardFocus (false);
    setSize (strip.getFrameWidth(), strip.getFrameHeight());
}

void XlfoScope::ArrowButton::paintButton (juce::Graphics& g, bool, bool)
{
    // With two frames, lit serves directly as the proportion: 0 for the first, 1 for the second.
    strip.proportion = (float) lit;
    strip.setBounds (getLocalBounds());
    strip.paint (g);
}

void XlfoScope::ArrowButton::setLit (int newLit)
{
    if (newLit == lit)
        return;
    lit = newLit;
    strip.repaint();
    repaint();
}

void XlfoScope::ArrowButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    setLit (1);
}

void XlfoScope::ArrowButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    setLit (0);
}

void XlfoScope::ArrowButton::mouseDown (const juce::MouseEvent& e)
{
    juce::Button::mouseDown (e);
    setLit (1);
}

void XlfoScope::ArrowButton::mouseUp (const juce::MouseEvent& e)
{
    juce::Button::mouseUp (e);
    // After a click the arrow stays lit as long as the pointer is still over it.
    setLit (isMouseOver() ? 1 : 0);
}

void XlfoScope::ArrowButton::useLayerBImage (bool useB)
{
    // Same selection as for the waveform buttons, but the strip is loaded with two frames.
    const auto& wanted = useB && hasImageB ? imageB : imageA;
    if (wanted == currentImage)
        return;
    currentImage = wanted;
    strip.loadGuiImageIntoStrip (currentImage, 2, false);
    repaint();
}

//==============================================================================
XlfoScope::XlfoScope (Parameters& params)
    : MidiMappableGuiBase (static_cast<juce::Component&> (*this)), parameters (params),
      leftArrow ("Xlfo Shape Left", "buttons/xlfo-left-arrow.png"), rightArrow ("Xlfo Shape Right", "buttons/xlfo-right-arrow.png")
{
    overlayAlpha = 0.75f;
    // Runs before the waveform buttons exist; the update methods it calls skip empty entries. They
    // are called again below, once the buttons have been created.
    setAttachment ("Osc1Freq");
    leftArrow.onClick = [this] { stepWaveform (-1); };
    rightArrow.onClick = [this] { stepWaveform (1); };
    addAndMakeVisible (leftArrow);
    addAndMakeVisible (rightArrow);
    gridImage = loadGuiImage ("misc/xlfo-grid.png");
    initialiseWaveformButtons();
    updateWaveformButtons();
    updateLayerImages();
    // Puts the display into its trace state before the poll starts to run tick().
    showTraceNow();
    updateButtons();
    displayPoll.start();
    parameters.getActiveLayerManager().addLayerListener (this);
}

XlfoScope::~XlfoScope()
{
    // The poll must stop before the feed is cleared, because tick() shows the target again each
    // time it runs.
    displayPoll.stop();
    parameters.getActiveLayerManager().removeLayerListener (this);
    // The engine stops writing values nobody reads.
    feed.show (nullptr);
    // The attachments' callbacks capture this object, so they are removed while its members still
    // exist.
    shapeAttachment.reset();
    amountAttachment.reset();
    setMidiCCManager (nullptr);
}

// The pictures are computed once, on the first call, and then shared by all scopes. An index
// outside the waveforms returns null, which callers have to check.
const std::array<float, XlfoScope::traceSize>* XlfoScope::getWaveformPicture (int index)
{
    static const auto pictures = makePictures();
    return juce::isPositiveAndBelow (index, numWaveforms) ? &pictures[(size_t) index] : nullptr;
}

void XlfoScope::initialiseWaveformButtons()
{
    for (int k = 0; k < numWaveforms; ++k)
    {
        auto button = std::make_unique<WaveformButton> (waveformImages[k]);
        // While a MIDI controller is being learnt, a click must not change the waveform as well.
        button->onClick = [this, k] {
            if (! isLearning())
                setWaveform (k);
        };
        // Leaving clears the index only if it still belongs to this button. When the pointer moves
        // from button 2 to 3 and the entry is reported first, the late exit of 2 leaves 3 marked.
        button->onHover = [this, k] (bool entering) {
            if (isLearning())
                hoverIndex = -1;
            else if (entering)
                hoverIndex = k;
            else if (hoverIndex == k)
                hoverIndex = -1;
            updateWaveformButtons();
        };
        // Added hidden; updateButtons() makes the buttons visible when the selector opens.
        addChildComponent (*button);
        waveformButtons[(size_t) k] = std::move (button);
    }
}

// Binds the scope to another target: its shape and amount parameters, its MIDI learn state and its
// display feed. The trace starts empty, so values of the former target do not scroll on.
void XlfoScope::setAttachment (const juce::String& newTargetId)
{
    const auto shapeId = newTargetId + "XlfoShp";
    auto* p = dynamic_cast<ParameterInt*> (parameters.getParameter (shapeId, 0));

    // The same shape parameter means nothing has to be bound again. The check on targetId lets the
    // first call through.
    if (p == shapeParameter && targetId.isNotEmpty())
        return;

    targetId = newTargetId;
    shapeParameter = p;
    hoverIndex = -1;

    if (p == nullptr)
        return;

    // Replaces the attachment to the former parameter. The callback ignores its argument, as
    // updateWaveformButtons() reads the parameter itself.
    shapeAttachment = std::make_unique<juce::ParameterAttachment> (*p, [this] (float) { updateWaveformButtons(); }, parameters.getUndoManager());

    const auto activeId = parameters.getLayerParameterId (shapeId, 0);
    const auto previousId = parameters.getLayerParameterId (shapeId, parameters.getActiveLayerManager().getPreviousLayer());
    setName (activeId);
    if (auto* manager = helpers::getMidiCCManager (parameters))
        setMidiCCManager (manager);
    // If the previous layer's parameter was waiting for a MIDI controller, the wait passes to the
    // parameter now shown.
    if (midiCCManager != nullptr && midiCCManager->isLearnParameter (previousId))
        midiCCManager->setLearnParameter (activeId);

    if (auto* amount = parameters.getParameter (newTargetId + "XlfoAmnt", 0))
    {
        amountAttachment = std::make_unique<juce::ParameterAttachment> (*amount, [this] (float v) { handleAmountChange (v); },
                                                                        parameters.getUndoManager());
        // Calls handleAmountChange() at once, so the display mode suits the new target without
        // waiting for a change.
        amountAttachment->sendInitialUpdate();
    }
    else
    {
        // A target without an amount parameter is treated like one with an amount of 0.
        amountAttachment.reset();
        handleAmountChange (0.0f);
    }

    trace.fill (0.0f);
    // Marks the buffer as already flat, so tick() does not scroll zeros through an empty trace.
    zerosSinceLastValue = traceSize;
    feed.show (dynamic_cast<XmoddedParameterBase*> (parameters.getParameter (newTargetId, 0)));
    updateWaveformButtons();
    updateLayerImages();
}

// Moves waiting values from the display ring into the trace and returns how many were taken. A
// missing ring or one that is not capturing counts as no values.
int XlfoScope::readScopeSamples()
{
    auto* ring = feed.get() != nullptr ? feed.get()->getLfoDisplayRing() : nullptr;
    if (ring == nullptr || ! ring->isCaptureEnabled())
        return 0;

    // The number is fixed before the loop, so values that arrive during it wait for the next tick,
    // and one call never goes round the buffer more than once.
    const auto waiting = std::min (ring->getNumReady(), traceSize);
    int n = 0;
    for (float value; n < waiting && ring->pop (value); ++n)
    {
        trace[(size_t) writeIndex] = value;
        // After the step, writeIndex points at the oldest entry, which is where makePath() starts
        // to draw.
        writeIndex = (writeIndex + 1) % traceSize;
    }
    return n;
}

void XlfoScope::setWaveform (int index)
{
    if (shapeAttachment == nullptr || shapeParameter == nullptr)
        return;
    // A single complete gesture, so the choice of a waveform is one change for the host and the
    // undo history.
    shapeAttachment->setValueAsCompleteGesture ((float) index);
    mirrorToOtherLayer (shapeParameter->convertTo0to1 ((float) index));
}

// Moves by one waveform and wraps at both ends. With a range of 0 to 7, a step up from 7 gives 0
// and a step down from 0 gives 7.
void XlfoScope::stepWaveform (int delta)
{
    if (isLearning() || shapeAttachment == nullptr || shapeParameter == nullptr)
        return;

    const auto& range = shapeParameter->getNormalisableRange();
    const auto lo = (int) range.start;
    const auto hi = std::max ((int) range.start, (int) range.end);
    auto v = juce::roundToInt (shapeParameter->convertFrom0to1 (shapeParameter->getValue())) + delta;
    if (v < lo)
        v = hi;
    else if (v > hi)
        v = lo;
    setWaveform (v);
}

// Writes the shape to the other layer under the same conditions as an ordinary offset edit: the
// mode is on or its key is held, the parameter exists per layer and is not locked there.
void XlfoScope::mirrorToOtherLayer (float normalisedValue)
{
    if (targetId.isEmpty())
        return;

    const auto& offsetEdit = parameters.getOffsetEditManager();
    const auto shapeId = targetId + "XlfoShp";
    if (! (offsetEdit.isOffsetEditEnabled() || offsetEdit.isAltHeld()) || ! parameters.isLayerParameterId (shapeId))
        return;

    const auto active = parameters.getActiveLayerManager().getActiveLayer();
    const auto other = active == 2 ? 1 : 2;
    auto* parameter = parameters.getParameter (shapeId, other);
    if (parameter == nullptr || parameters.isParameterLocked (shapeId, other))
        return;

    parameter->beginChangeGesture();
    // The value is already normalised by the caller, so no range conversion is done here.
    parameter->setValueNotifyingHost (normalisedValue);
    parameter->endChangeGesture();
}

void XlfoScope::activeLayerChanged (int layer)
{
    activeLayer = layer;
    updateLayerImages();
}

void XlfoScope::updateLayerImages()
{
    // The parameter's colour decides which image set is used: anything but layer A's colour
    // selects the B images, where they exist.
    const auto useB = parameters.getParameterColour (targetId) != colours::layerA;
    leftArrow.useLayerBImage (useB);
    rightArrow.useLayerBImage (useB);
    for (auto& button : waveformButtons)
        if (button != nullptr)
            button->useLayerBImage (useB);
}

void XlfoScope::updateWaveformButtons()
{
    if (shapeParameter == nullptr)
        return;

    const auto current = juce::roundToInt (shapeParameter->convertFrom0to1 (shapeParameter->getValue()));
    // The selected waveform keeps its state even under the pointer; hovering only changes the
    // others.
    for (int k = 0; k < numWaveforms; ++k)
        if (auto& button = waveformButtons[(size_t) k])
            button->setState (k == current ? 2 : (k == hoverIndex ? 1 : 0));
}

// Reacts to the amount reaching or leaving zero; a change between two other values has no effect.
// At zero the trace stays up, so no idle count is needed.
void XlfoScope::handleAmountChange (float amount)
{
    if (juce::approximatelyEqual (amount, 0.0f))
    {
        amountIsZero = true;
        stopCounting();
        if (hovered)
            showShapeNow();
        else
            showTraceNow();
        return;
    }

    if (! amountIsZero)
        return;

    amountIsZero = false;
    if (hovered)
        return;
    // Values that are already arriving bring the trace back at once. Otherwise the idle count
    // starts, unless one is running, and the waveform picture fades in when it ends.
    if (samplesReceived)
    {
        stopCounting();
        showTraceNow();
    }
    else if (! idleArmed)
    {
        idleArmed = true;
        idleTicks = 0;
    }
}

void XlfoScope::mouseEnter (const juce::MouseEvent&)
{
    // Entering and leaving only wake the poll; whether the scope counts as hovered is decided in
    // tick(), so that there is a single place where this state changes.
    displayPoll.wake();
}

void XlfoScope::mouseExit (const juce::MouseEvent&)
{
    displayPoll.wake();
}

// Does one display step in a fixed order: feed, samples, hover state, mode, fade, repaint. The
// mode depends on the hover state and on whether values came in, and the repaint on all of them.
bool XlfoScope::tick()
{
    if (targetId.isNotEmpty())
    {
        // The lookup is repeated on each tick, so the feed follows whichever parameter the ID
        // currently leads to.
        auto* source = dynamic_cast<XmoddedParameterBase*> (parameters.getParameter (targetId, 0));
        feed.show (source);
    }

    auto received = false;
    if (feed.get() != nullptr)
    {
        const auto n = readScopeSamples();
        received = n > 0;
        // The buffer is filled even while the picture hides the trace, but then nothing has to be
        // repainted for it.
        const auto traceShown = ! showingShape && ! fadingToShape;

        if (n > 0)
        {
            // A running average of the arrival rate, used below to let the trace run out at about
            // the same speed. A tick with 20 values moves an average of 10 to 11.
            samplesPerTick = 0.1f * (float) n + 0.9f * samplesPerTick;
            receivedLastTick = true;
            zerosSinceLastValue = 0;
            if (traceShown)
                tracePending = true;
        }
        else if (receivedLastTick)
        {
            // One empty tick is tolerated, as values may arrive unevenly; only the next one starts
            // to scroll in zeros.
            receivedLastTick = false;
        }
        else if (zerosSinceLastValue < traceSize)
        {
            // No values for two ticks: the trace keeps scrolling towards the centre line until it is flat.
            const auto zeros = std::min (traceSize, juce::roundToInt (samplesPerTick));
            for (int i = 0; i < zeros; ++i)
            {
                trace[(size_t) writeIndex] = 0.0f;
                writeIndex = (writeIndex + 1) % traceSize;
            }
            // An average that rounds to 0 would never fill the buffer and would keep the poll
            // busy, so the trace is then declared flat at once.
            zerosSinceLastValue = zeros > 0 ? std::min (traceSize, zerosSinceLastValue + zeros) : traceSize;
            if (zeros > 0 && traceShown)
                tracePending = true;
        }
    }

    updateHoverState();
    updateMode (received);

    if (fadingToShape)
    {
        // The trace fades out completely before the picture starts to fade in, each over about 30
        // ticks.
        traceAlpha = std::max (0.0f, traceAlpha - 1.0f / 30.0f);
        repaintPending = true;
        if (traceAlpha <= 0.0f)
        {
            showingShape = true;
            updateButtons();
            shapeAlpha = std::min (1.0f, shapeAlpha + 1.0f / 30.0f);
            if (shapeAlpha >= 1.0f)
                fadingToShape = false;
        }
    }

    if (repaintPending)
    {
        // A full repaint covers the trace too, so the pending trace repaint is dropped. The stored
        // area has to follow, or the next partial repaint would clear the wrong place.
        repaint();
        lastTraceArea = getTraceArea();
        repaintPending = false;
        tracePending = false;
    }
    else if (tracePending)
    {
        repaintTrace();
        tracePending = false;
    }

    // Still changing: values arrive or still scroll out, the idle count or a fade runs, or the selector is open.
    return samplesReceived || zerosSinceLastValue < traceSize || idleArmed || fadingToShape || hovered;
}

void XlfoScope::updateHoverState()
{
    // MIDI learning counts as not hovering, which closes the selector and leaves the scope free
    // for the overlay.
    const auto h = ! isLearning() && isPointerOver();
    if (h == hovered)
        return;
    hovered = h;
    updateButtons();
    if (! h)
        hoverIndex = -1;
    updateWaveformButtons();
    repaint();
}

void XlfoScope::stopCounting()
{
    idleArmed = false;
    idleTicks = 0;
}

// True only at the end of a fade or after showShapeNow(). During a fade showingShape may already
// be set while shapeAlpha is still rising.
bool XlfoScope::isShapeFullyShown() const
{
    return showingShape && shapeAlpha >= 1.0f && traceAlpha <= 0.0f;
}

// Chooses the display by priority: the pointer shows the picture, then an amount of zero or fresh
// values show the trace, and only what remains can lead to a fade.
void XlfoScope::updateMode (bool received)
{
    samplesReceived = received;

    if (hovered)
    {
        stopCounting();
        showShapeNow();
    }
    else if (amountIsZero || received)
    {
        stopCounting();
        showTraceNow();
    }
    else if (fadingToShape || isShapeFullyShown())
    {
        // The picture is already shown or on its way, so there is nothing left to wait for.
        stopCounting();
    }
    else if (! idleArmed)
    {
        // The first idle tick only starts the count at 0; the fade begins when later ticks have
        // brought it to idleTicksBeforeFade. Fresh values in between stop the count.
        idleArmed = true;
        idleTicks = 0;
    }
    else if (++idleTicks >= idleTicksBeforeFade)
    {
        stopCounting();
        if (! isShapeFullyShown())
        {
            fadingToShape = true;
            updateButtons();
            repaintPending = true;
        }
    }
}

// Jumps to the state that a finished fade reaches, also from the middle of one. The early return
// prevents a full repaint on each tick while the pointer stays.
void XlfoScope::showShapeNow()
{
    stopCounting();
    if (isShapeFullyShown())
        return;
    fadingToShape = false;
    showingShape = true;
    shapeAlpha = 1.0f;
    traceAlpha = 0.0f;
    updateButtons();
    repaintPending = true;
}

void XlfoScope::showTraceNow()
{
    // updateMode() calls this on each tick with values, so an unchanged state must return before
    // it requests a full repaint.
    if (! showingShape && ! fadingToShape && traceAlpha >= 1.0f && shapeAlpha <= 0.0f)
        return;
    shapeAlpha = 0.0f;
    traceAlpha = 1.0f;
    showingShape = false;
    fadingToShape = false;
    updateButtons();
    repaintPending = true;
}

void XlfoScope::updateButtons()
{
    // The buttons appear only with the pointer over the scope and as soon as the picture takes
    // part in the display; their opacity follows it.
    const auto visible = hovered && (showingShape || fadingToShape || shapeAlpha > 0.0f);
    for (auto& button : waveformButtons)
        if (button != nullptr)
        {
            button->setVisible (visible);
            button->setAlpha (shapeAlpha);
        }
}

juce::Rectangle<int> XlfoScope::getTraceArea() const
{
    // Where makePath puts the trace, widened by the stroke and its mitred joints (the framework cuts a
    // mitre at three stroke widths from its corner).
    const auto [lowest, highest] = std::minmax_element (trace.begin(), trace.end());
    // Must use the same centre and half height as makePath(), including the integer division, or
    // the area would miss part of the line.
    const auto centre = (float) (plotArea.getY() + plotArea.getHeight() / 2);
    const auto halfHeight = 0.5f * (float) plotArea.getHeight();
    // Large values lie higher up, so the maximum gives the top edge. With a plot from 20, 100
    // high, the centre is 70; values from -0.2 to 0.5 span 45 to 80, and the reach of 4 x 1.5 + 1
    // = 7 widens this to 38..87.
    const auto top = centre - halfHeight * *highest, bottom = centre - halfHeight * *lowest;
    const auto reach = 4.0f * traceStroke.getStrokeThickness() + 1.0f;
    return juce::Rectangle<float> ((float) plotArea.getX(), top, (float) plotArea.getWidth(), bottom - top)
        .expanded (reach)
        .getSmallestIntegerContainer();
}

void XlfoScope::repaintTrace()
{
    // Only the trace moved: its old and its new area are repainted, not the arrows and the frame.
    const auto area = getTraceArea();
    repaint (area.getUnion (lastTraceArea));
    lastTraceArea = area;
}

// Builds the line from traceSize values, beginning at startIndex and wrapping at the end. The
// trace passes writeIndex, its oldest entry, so time runs from left to right; the pictures start
// at 0.
juce::Path XlfoScope::makePath (const float* values, int startIndex) const
{
    juce::Path path;
    const auto centre = (float) (plotArea.getY() + plotArea.getHeight() / 2);
    const auto halfHeight = 0.5f * (float) plotArea.getHeight();
    for (int i = 0; i < traceSize; ++i)
    {
        // Dividing by traceSize - 1 puts the last value exactly on the right edge of the plot.
        const auto x = (float) plotArea.getX() + (float) i / (float) (traceSize - 1) * (float) plotArea.getWidth();
        const auto y = centre - halfHeight * values[(startIndex + i) % traceSize];
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    return path;
}

void XlfoScope::strokeWithAlpha (juce::Graphics& g, const juce::Path& path, float alpha) const
{
    const auto alphaByte = alpha >= 1.0f ? 255 : juce::roundToInt (255.0f * alpha);
    g.setColour (colours::foreground.withAlpha ((juce::uint8) juce::jlimit (0, 255, alphaByte)));
    g.strokePath (path, traceStroke);
}

void XlfoScope::setBackdrop (const juce::ImageComponent* picture)
{
    backdrop = picture;
    // An empty area makes the next paint check the new picture. Until then the scope counts as
    // transparent, so what lies behind it is still drawn.
    backdropArea = {};
    backdropCoversScope = false;
    setOpaque (false);
    repaint();
}

void XlfoScope::checkBackdrop()
{
    // Checked when painted and the scope's place on the picture changed, so the picture is decoded only
    // once it is drawn anyway. It must be opaque under the scope and one pixel around it (where scaling
    // reads from).
    const auto area = backdrop != nullptr ? backdrop->getLocalArea (this, getLocalBounds()).expanded (1) : juce::Rectangle<int>();

    // Without a backdrop the area is empty and equals the one set by setBackdrop(), so the scope
    // simply stays transparent.
    if (area == backdropArea)
        return;

    backdropArea = area;
    const auto picture = backdrop != nullptr ? backdrop->getImage() : juce::Image();
    auto covers = picture.isValid() && ! area.isEmpty() && picture.getBounds().contains (area);

    // A picture without an alpha channel is opaque by nature and needs no scan. Otherwise each
    // pixel of the area is tested until one is not fully opaque.
    if (covers && picture.hasAlphaChannel())
    {
        const juce::Image::BitmapData pixels (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight());

        for (int y = 0; y < pixels.height && covers; ++y)
            for (int x = 0; x < pixels.width && covers; ++x)
                covers = pixels.getPixelColour (x, y).getAlpha() == 0xff;
    }

    backdropCoversScope = covers;
    // An opaque component promises to fill its whole area, since nothing behind it is drawn.
    // paint() keeps that promise by drawing the backdrop first.
    setOpaque (covers);
}

void XlfoScope::paint (juce::Graphics& g)
{
    checkBackdrop();

    if (backdropCoversScope)
    {
        // The whole picture at its own place, as its component draws it, so each pixel comes out the same.
        const auto origin = getLocalPoint (backdrop, juce::Point<int>());
        g.setOpacity (1.0f);
        g.drawImageAt (backdrop->getImage(), origin.x, origin.y);
    }

    // With the selector open only the grid is drawn here; the waveform buttons are child
    // components and are painted over it.
    if (hovered)
    {
        if (shapeAlpha > 0.0f && gridImage.isValid())
        {
            g.setOpacity (shapeAlpha);
            g.drawImageAt (gridImage, gridBounds.getX(), gridBounds.getY());
        }
        return;
    }

    // During a fade one of the two alphas is normally at its end value, so trace and picture
    // follow each other and do not mix.
    if (traceAlpha > 0.0f)
        strokeWithAlpha (g, makePath (trace.data(), writeIndex), traceAlpha);

    if (shapeAlpha > 0.0f)
    {
        const auto index = shapeParameter != nullptr ? juce::roundToInt (shapeParameter->convertFrom0to1 (shapeParameter->getValue())) : 0;
        if (const auto* picture = getWaveformPicture (index))
            strokeWithAlpha (g, makePath (picture->data(), 0), shapeAlpha);
    }
}

// Painted after the children, so the learn overlay also covers the arrows and the buttons.
void XlfoScope::paintOverChildren (juce::Graphics& g)
{
    if (isLearning())
        paintOverlay (g, getLocalBounds().toFloat(), (float) getHeight() / 3.0f);
}

void XlfoScope::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    plotArea = { margin, margin, std::max (0, w - 2 * margin), std::max (0, h - 2 * margin) };
    // The old trace area no longer fits the new layout, so the next partial repaint takes in the
    // whole scope.
    lastTraceArea = getLocalBounds();

    // Lays out two columns and four rows around the centre, filled row by row: k = 5 goes to the
    // right column of the third row.
    for (int k = 0; k < numWaveforms; ++k)
        if (auto& button = waveformButtons[(size_t) k])
            button->setBounds ((w - 2 * buttonSize) / 2 + buttonSize * (k % 2), (h - 4 * buttonSize) / 2 + buttonSize * (k / 2), buttonSize,
                               buttonSize);

    if (gridImage.isValid())
        gridBounds = { (w - gridImage.getWidth()) / 2, (h - gridImage.getHeight()) / 2, gridImage.getWidth(), gridImage.getHeight() };

    const auto aw = leftArrow.getWidth();
    const auto ah = leftArrow.getHeight();
    // Each arrow is centred in its own side margin. In a narrow scope the left margin is served
    // first and the right one gets what remains: with a margin of 20 and a width of 30 they are 20
    // and 10.
    const auto m = std::min (w, margin);
    leftArrow.setBounds ((m - aw) / 2, (h - ah) / 2, aw, ah);
    const auto m2 = std::min (w - m, margin);
    rightArrow.setBounds (w - m2 + (m2 - aw) / 2, (h - ah) / 2, aw, ah);
}
} // namespace osmira::components
