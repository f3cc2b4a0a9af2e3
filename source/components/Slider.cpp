/*
 * Ties one on-screen control to the active layer's copy of a parameter. updateAttachment() does
 * the binding and has to run again whenever the parameter id or the layer changes. The mouse
 * handlers open an offset edit before the base class acts, so the change that reaches
 * valueChanged() can be carried to the other layer by applyOffsetEdit(). The modulation ring is a
 * sibling in the parent component, not a child, so its bounds must be refreshed whenever the
 * slider moves.
 */
#include "components/Slider.h"

#include "HV_Shared_Lib/gui/SliderAttachment.h"
#include "HV_Shared_Lib/midi/MidiCCManager.h"
#include "helpers/MidiLearnLookup.h"
#include "parameters/Parameters.h"

namespace osmira::components
{
namespace
{
// The arc runs from -halfSweep to +halfSweep around twelve o'clock, which leaves a 60 degree gap
// at the bottom. Keep sweep at twice halfSweep, or the value arc no longer ends where the track
// does.
constexpr float halfSweep = 2.6179938f; // 150 degrees
constexpr float sweep = 5.2359877f;     // 300 degrees
} // namespace

// An empty name leaves the strip without an image, and the constructor and paint() then size and
// draw the control by its type.
juce::String Slider::getStripName (Type type)
{
    switch (type)
    {
        case KnobBlackLeft: return "sliders/knob-black-left.png";
        case KnobBlackCentre: return "sliders/knob-black-centre.png";
        case KnobBlackRight: return "sliders/knob-black-right.png";
        case KnobSilver: return "sliders/knob-silver.png";
        case KnobWhite: return "sliders/knob-white.png";
        case KnobWhiteNoMarkers: return "sliders/knob-white-no-markers.png";
        case ValueField:
        case VectorKnob:
        case VectorKnobBipolar:
        default: return {};
    }
}

Slider::Slider (const juce::String& id, Type sliderType, Parameters& params)
    : halvane::gui::TooltipClient (this),
      OffsetEditable (id, &params),
      type (sliderType),
      strip (this, getStripName (sliderType), knobFrames, false),
      modulationOverlay (*this, params, {})
{
    slider = this;
    // A virtual call made here runs this class's version, even when a subclass is being built.
    updateAttachment();
    overlayAlpha = 0.75f;
    setWantsKeyboardFocus (false);

    if (strip.hasImage())
        setSize (strip.getFrameWidth(), strip.getFrameHeight());
    else if (type == ValueField)
    {
        setSliderStyle (juce::Slider::LinearBarVertical);
        setSize (84, 20);
        setTextBoxStyle (juce::Slider::TextBoxAbove, false, 0, 0);
        // updateAttachment() has already applied the text state while this flag was false, so it
        // has to be applied again.
        textEditable = true;
        applyTextEditable();
    }
    else
        setSize (66, 66);

    // Relies on the enum order: types 0 to 3 get a learn overlay of at most 88 x 88, the others
    // keep (0, 0), which means the full bounds.
    if (type <= KnobSilver)
        overlayArea = { 88, 88 };
    setValueTreeState (&params.getValueTreeState());
}

Slider::~Slider()
{
    attachment.reset();
}

// The cast gives null when the first child is missing or is not a label, so sliders without a text
// box pass through unharmed.
void Slider::applyTextEditable()
{
    setTextBoxIsEditable (textEditable);
    if (auto* label = dynamic_cast<juce::Label*> (getChildComponent (0)))
        label->setEnabled (isEnabled());
}

void Slider::updateAttachment()
{
    if (parameters == nullptr)
        return;
    auto* bound = parameterID.isEmpty() ? nullptr : parameters->getParameter (parameterID, 0);
    if (bound == nullptr)
    {
        // Re-targeted to nothing (a destination without an amount): edit nothing.
        attachment.reset();
        setParameter (nullptr);
        modulationOverlay.setParameterID ({});
        modulationOverlay.setVisible (false);
        return;
    }

    const auto& layers = parameters->getActiveLayerManager();
    const auto newId = parameters->getLayerParameterId (parameterID, layers.getActiveLayer());
    const auto oldId = parameters->getLayerParameterId (parameterID, layers.getPreviousLayer());

    // The old attachment must go before the new one is built. The new one sets the slider to its
    // parameter's value, and an old one still listening would write that value into the previous
    // parameter.
    attachment.reset();
    attachment = std::make_unique<juce::SliderParameterAttachment> (*bound, *this, parameters->getUndoManager());
    // The framework's range lets a NaN loop between the slider and its value; this one never holds one.
    setNormalisableRange (halvane::gui::SliderAttachment::makeSliderRange (*bound));
    // Keep the double-click reset, but not the Alt-click one: Alt belongs to offset editing.
    setDoubleClickReturnValue (true, bound->convertFrom0to1 (bound->getDefaultValue()), juce::ModifierKeys());

    setName (newId);
    if (Parameters::isMidiLearnable (newId))
        if (auto* manager = helpers::getMidiCCManager (*parameters))
            setMidiCCManager (manager);
    // If MIDI learn was waiting on the previous layer's copy, it moves to the copy now shown.
    if (midiCCManager != nullptr && midiCCManager->isLearnParameter (oldId))
        midiCCManager->setLearnParameter (newId);

    setParameter (type == ValueField ? nullptr : bound);

    if (parameters->isXmoddedParameter (parameterID))
    {
        modulationOverlay.setParameterID (parameterID);
        modulationOverlay.setVisible (true);
    }
    else
    {
        modulationOverlay.setParameterID ({});
        modulationOverlay.setVisible (false);
    }
    // The proportion depends on the range, so it is read after the range has been replaced.
    modulationOverlay.valueProportion = (float) valueToProportionOfLength (getValue());
    applyTextEditable();
}

void Slider::mouseDown (const juce::MouseEvent& e)
{
    if (midiCCManager != nullptr && parameters != nullptr)
        midiCCManager->setLearnParameter (parameters->getLayerParameterId (parameterID, 0));
    // The edit opens before the base class call because the press itself may change the value.
    beginOffsetEdit();
    halvane::gui::Slider::mouseDown (e);
    applyOffsetEdit();
}

void Slider::mouseUp (const juce::MouseEvent& e)
{
    endOffsetEdit();
    editArmed = false;
    halvane::gui::Slider::mouseUp (e);
}

void Slider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Read before the base class resets the visible layer; only a layered parameter under offset
    // editing has its other layer reset too.
    const auto resetBoth = isOffsetEditing() && isLayered();
    beginOffsetEdit();
    halvane::gui::Slider::mouseDoubleClick (e);
    if (! resetBoth)
        return;

    updateOffsetLayers();
    auto* other = parameters->getParameter (parameterID, otherLayer);
    if (other == nullptr || parameters->isParameterLocked (parameterID, otherLayer))
        return;
    endOffsetEdit();
    // setValue() alone does not tell listeners, so the message is sent separately, inside a
    // gesture that lets the host record one complete change. The default is already normalised to
    // 0 to 1.
    other->beginChangeGesture();
    other->setValue (other->getDefaultValue());
    other->sendValueChangedMessageToListeners (other->getDefaultValue());
    other->endChangeGesture();
    // Brings the offset bookkeeping in line with the reset. otherStartValue is in the parameter's
    // own units, lastOtherNormalised in 0 to 1.
    startValue = lastValue = (float) getValue();
    otherStartValue = other->convertFrom0to1 (other->getValue());
    lastOtherNormalised = other->getValue();
}

// No mouse-up follows a wheel step, so each step opens and closes its own offset edit.
void Slider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    beginOffsetEdit();
    halvane::gui::Slider::mouseWheelMove (e, wheel);
    endOffsetEdit();
    editArmed = false;
}

void Slider::parentHierarchyChanged()
{
    halvane::gui::Slider::parentHierarchyChanged();
    if (auto* parent = getParentComponent())
    {
        // Added without being made visible, since updateAttachment() decides that. Adding it again
        // to the same parent changes nothing.
        parent->addChildComponent (modulationOverlay);
        updateModulationOverlayBounds();
    }
}

bool Slider::hitTest (int x, int y)
{
    // Round hit area: on a 66 x 66 knob the radius is 33, so the corner, about 47 from the centre,
    // does not react.
    if (type == VectorKnob || type == VectorKnobBipolar)
    {
        const auto diameter = (float) std::min (getWidth(), getHeight());
        return getLocalBounds().toFloat().getCentre().getDistanceFrom ({ (float) x, (float) y }) <= diameter / 2.0f;
    }
    return halvane::gui::Slider::hitTest (x, y);
}

// At proportion 0.75 the plain knob gives -2.618 to 1.309. The bipolar one grows from the top:
// 0.25 gives -1.309 to 0, and 0.5 gives an empty arc. min and max keep the start below the end on
// either side.
juce::Range<float> Slider::getVectorArc()
{
    const auto p = (float) valueToProportionOfLength (getValue());
    if (type == VectorKnobBipolar)
    {
        const auto angle = (p - 0.5f) * sweep;
        return { std::min (angle, 0.0f), std::max (angle, 0.0f) };
    }
    return { -halfSweep, p * sweep - halfSweep };
}

void Slider::paintVectorKnob (juce::Graphics& g, float inset, bool withPointer)
{
    // Clamped so that a control smaller than its insets gets radius 0, not a negative one. At 66 x
    // 66 with inset 4 the radius is 29 and the centre (33, 33), and the pointer runs from radius 9
    // to 21.
    const auto w = std::max ((float) getWidth() - 2.0f * inset, 0.0f);
    const auto h = std::max ((float) getHeight() - 2.0f * inset, 0.0f);
    const auto r = std::min (w, h) / 2.0f;
    const juce::Point<float> c (w / 2.0f + inset, h / 2.0f + inset);
    const juce::PathStrokeType stroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto arc = getVectorArc();

    juce::Path track;
    track.addCentredArc (c.x, c.y, r, r, 0.0f, -halfSweep, halfSweep, true);
    g.setColour (findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (track, stroke);

    juce::Path value;
    value.addCentredArc (c.x, c.y, r, r, 0.0f, arc.getStart(), arc.getEnd(), true);
    g.setColour (findColour (juce::Slider::rotarySliderFillColourId));
    g.strokePath (value, stroke);

    if (! withPointer)
        return;
    // One end of a bipolar arc stays at 0, so the pointer follows whichever end has moved.
    const auto pointerAngle = type == VectorKnobBipolar ? (arc.getStart() < 0.0f ? arc.getStart() : arc.getEnd()) : arc.getEnd();
    juce::Path pointer;
    pointer.startNewSubPath (c.getPointOnCircumference (r - 20.0f, pointerAngle));
    pointer.lineTo (c.getPointOnCircumference (r - 8.0f, pointerAngle));
    g.setColour (findColour (juce::Slider::thumbColourId));
    g.strokePath (pointer, stroke);
}

void Slider::paint (juce::Graphics& g)
{
    if (type == VectorKnob || type == VectorKnobBipolar)
    {
        paintVectorKnob (g, 4.0f, true);
        return;
    }
    if (strip.hasImage())
    {
        strip.paint (g);
        return;
    }
    // Skipping the base class keeps the bar of the linear style from being drawn; the text box is
    // a child and paints itself.
    if (type == ValueField)
        return;
    halvane::gui::Slider::paint (g);
}

void Slider::paintOverChildren (juce::Graphics& g)
{
    if (! isLearning())
        return;
    auto area = getLocalBounds();
    if (overlayArea.x > 0)
        area = area.withSizeKeepingCentre (std::min (getWidth(), overlayArea.x), std::min (getHeight(), overlayArea.y));
    paintOverlay (g, area.toFloat(), (float) std::max (1, area.getHeight()));
}

void Slider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    halvane::gui::Slider::modifierKeysChanged (modifiers);
    if (auto* parent = getParentComponent())
        parent->modifierKeysChanged (modifiers);
}

void Slider::valueChanged()
{
    modulationOverlay.valueProportion = (float) valueToProportionOfLength (getValue());
    modulationOverlay.repaint();
    // Runs before lastValue is updated, so the offset edit can still compare with the previous
    // value.
    applyOffsetEdit();
    lastValue = (float) getValue();
}

void Slider::paintOverlay (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight)
{
    halvane::gui::Slider::paintOverlay (g, area, fontHeight);
}

void Slider::midiLearnModeChanged (bool learning)
{
    if (learning)
        getOverlay().toFront (false);
    halvane::gui::Slider::midiLearnModeChanged (learning);
}

void Slider::setGlobalPosition (int x, int y)
{
    GlobalPosition<Slider>::setGlobalPosition (x, y);
    updateModulationOverlayBounds();
}

// The insets are capped at half the size so they never turn it negative. An untransformed 66 x 66
// vector knob keeps its bounds and gets a 42 x 42 ring area; an 84 x 20 value field shrinks to 52
// x 0.
void Slider::updateModulationOverlayBounds()
{
    const auto wide = type == KnobWhite || type == KnobWhiteNoMarkers || type == VectorKnob || type == VectorKnobBipolar;
    const auto boundsInset = wide ? 0 : 16;
    const auto ringInset = wide ? 12.0f : 14.0f;
    auto bounds = getBoundsInParent();
    if (! getTransform().isIdentity())
        bounds = bounds.transformedBy (getTransform());
    bounds = bounds.reduced (std::min (boundsInset, bounds.getWidth() / 2), std::min (boundsInset, bounds.getHeight() / 2));
    modulationOverlay.setBounds (bounds);
    const auto local = modulationOverlay.getLocalBounds().toFloat();
    modulationOverlay.ringBounds = local.reduced (std::min (ringInset, local.getWidth() / 2.0f), std::min (ringInset, local.getHeight() / 2.0f));
}

void Slider::setValueFromClick (double value)
{
    beginOffsetEdit();
    // The slider calls valueChanged() at once even for an asynchronous notification; only its
    // listeners wait. The other layer is therefore moved before the edit ends below.
    setValue (value, juce::sendNotificationAsync);
    endOffsetEdit();
    editArmed = false;
}
} // namespace osmira::components
