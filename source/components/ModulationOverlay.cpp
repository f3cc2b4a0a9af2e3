/*
 * Draws the modulation of one knob's parameter over that knob. updateAttachment binds the overlay
 * to the current parameter and starts the polling. From then on the two amounts arrive through
 * listener callbacks, the selection and the frame mode through the settings trees, and the two
 * moving values through poll, which repaints only around the dots. getDotsArea and paint compute
 * the same dot positions separately, so a change to the geometry has to be made in both.
 */
#include "components/ModulationOverlay.h"

#include "parameters/ParameterBase.h"
#include "parameters/Parameters.h"
#include "processor/InstanceSettings.h"
#include "processor/UserSettings.h"

#include <limits>
#include <map>

namespace osmira::components
{
namespace
{
constexpr float sweepDegrees = 300.0f;
constexpr float halfSweepDegrees = 150.0f;

// The tolerance grows with the larger magnitude, so large and small values are compared alike; the
// first test accepts differences too small for a normal float, equal values included.
bool nearlyEqual (float a, float b)
{
    const auto difference = std::abs (a - b);
    return difference < std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// Against zero the relative tolerance is always smaller than the value itself, so only magnitudes
// below the smallest normal float count as zero.
bool nearlyZero (float a) { return nearlyEqual (a, 0.0f); }

// Proportion 0 gives -150 degrees, 0.5 gives 0 (twelve o'clock) and 1 gives 150, in radians.
float proportionToRadians (float p) { return juce::degreesToRadians (p * sweepDegrees - halfSweepDegrees); }
} // namespace

ModulationOverlay::ModulationOverlay (juce::Component& knob, Parameters& params, juce::String id)
    : LayeredParameter (id, &params),
      slider (knob),
      instanceSettings (params.getInstanceSettings()),
      userSettings (params.getUserSettings())
{
    instanceSettings.addListener (this);
    userSettings.addListener (this);
    // The overlay lets clicks through to the knob, so it hears of presses by listening to the knob
    // and, with true, to its child components.
    slider.addMouseListener (this, true);
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    // A new amount changes the length of the arc, so the whole overlay is repainted, unlike in
    // poll.
    xlfoAmountListener.setCallback ([this] (float v) { xlfoAmount = v; repaint(); });
    xadsrAmountListener.setCallback ([this] (float v) { xadsrAmount = v; repaint(); });
    onActiveLayerChanged = [this] { repaint(); };
}

ModulationOverlay::~ModulationOverlay()
{
    // Polling ends before the rest is taken apart, so no step runs on a half-destroyed overlay.
    displayPoll.stop();
    instanceSettings.removeListener (this);
    userSettings.removeListener (this);
    slider.removeMouseListener (this);
}

std::optional<int> ModulationOverlay::getLiveValueIndex (const juce::String& baseId)
{
    // The numbers are the second index into the modulation readout that poll loads from, so they
    // must keep matching that table's column order. The map is built on the first call and shared
    // by all overlays.
    static const std::map<juce::String, int> columns {
        { "FilterCutoff", 0 },     { "LayerVolume", 1 },       { "AmplifierRelease", 2 },   { "MixerOsc1Level", 3 },
        { "MixerOsc2Level", 4 },   { "MixerNoiseLevel", 5 },   { "FilterResonance", 6 },    { "FilterEnvAmount", 7 },
        { "LfoInitialAmount", 8 }, { "PolyModVolume", 9 },     { "PolyModOsc2Amount", 10 }, { "LfoFrequency", 11 },
        { "WheelModSourceMix", 12 }, { "Osc1PulseWidth", 13 }, { "Osc2PulseWidth", 14 },
    };
    const auto found = columns.find (baseId);
    return found != columns.end() ? std::optional<int> (found->second) : std::nullopt;
}

void ModulationOverlay::updateAttachment()
{
    // Everything tied to the old parameter is dropped before the lookup, so the early return below
    // leaves no old engine source, live column or running poll behind.
    displayPoll.stop();
    engineSource = nullptr;
    liveIndex.reset();
    liveValue = 0.0f;
    layer = 0;

    auto* parameter = parameterID.isNotEmpty() ? parameters->getParameter (parameterID, 0) : nullptr;
    if (parameter == nullptr || ! parameters->isXmoddedParameter (parameterID))
    {
        xlfoAmountListener.setParameter (nullptr);
        xadsrAmountListener.setParameter (nullptr);
        // Zero amounts make hasModulation false, which removes the arc and its dot.
        xlfoAmount = xadsrAmount = 0.0f;
        repaint();
        return;
    }

    xlfoAmountListener.setParameter (parameters->getParameter (Parameters::getXlfoParameterId (parameterID, 2), 0));
    xadsrAmountListener.setParameter (parameters->getParameter (Parameters::getXadsrParameterId (parameterID, 2), 0));
    range = parameter->getNormalisableRange();
    // The active layer's parameter: a layer switch binds again through updateAttachment.
    engineSource = dynamic_cast<const ParameterBase*> (parameter);

    // An id that names its layer keeps it; a base id takes the active layer. The live column is
    // looked up by base id, so both forms find the same one.
    const auto split = Parameters::splitLayerParameterId (parameterID);
    layer = split.layer >= 1 ? split.layer : parameters->getActiveLayerManager().getActiveLayer();
    liveIndex = getLiveValueIndex (split.baseId.isNotEmpty() ? split.baseId : parameterID);
    displayPoll.start();
    repaint();
}

void ModulationOverlay::visibilityChanged()
{
    // Hidden overlays are not polled: one coming back shows the current values at once.
    if (isPolling() && halvane::gui::DisplayPoll::isVisibleUpToTop (*this))
        poll();
}

juce::Rectangle<int> ModulationOverlay::getDotsArea() const
{
    // Where paint draws the two dots (same geometry), widened for their smoothed edges.
    const auto ring = ringBounds.getWidth() > 0.0f && ringBounds.getHeight() > 0.0f ? ringBounds : getLocalBounds().toFloat();
    const auto centre = ring.getCentre();
    const auto inset = isXmodTarget && extendedMode ? 3.0f : 2.0f;
    const auto thickness = isXmodTarget ? 3.0f : 2.0f;
    juce::Rectangle<float> area;

    if (hasModulation())
    {
        // This radius uses inset and the live dot's uses thickness, as in paint. They differ for a
        // selected target without its frame: inset 2, thickness 3.
        const auto radius = std::max (0.0f, std::min (ring.getWidth() - inset, ring.getHeight() - inset) / 2.0f);
        const auto dot = centre.getPointOnCircumference (radius, proportionToRadians (getModulatedProportion()));
        area = juce::Rectangle<float> (4.0f * thickness, 4.0f * thickness).withCentre (dot);
    }

    if (liveIndex.has_value() && ! nearlyZero (liveValue))
    {
        const auto radius = std::max (0.0f, std::min (ring.getWidth() - thickness, ring.getHeight() - thickness) / 2.0f);
        const auto dot = centre.getPointOnCircumference (radius, proportionToRadians (getLiveProportion()));
        // A union with an empty rectangle returns the other one, so this also works when the live
        // dot is the only one.
        area = area.getUnion (juce::Rectangle<float> (4.0f * thickness + 2.0f, 4.0f * thickness + 2.0f).withCentre (dot));
    }

    return area.expanded (2.0f).getSmallestIntegerContainer();
}

bool ModulationOverlay::poll()
{
    if (parameters == nullptr)
        return false;
    // Taken before the values change, because the old dot places must be repainted too or the dots
    // would leave traces.
    const auto dotsBefore = getDotsArea();
    auto changed = false;
    const auto v = engineSource != nullptr ? Parameters::getModulatedValue (*engineSource) : 0.0f;
    if (! nearlyEqual (v, modulatedValue))
    {
        modulatedValue = v;
        changed = true;
    }
    // Layers count from 1 and the table from 0: layer 2 with FilterResonance reads [1][6]. Other
    // layer numbers would index outside the two rows used here.
    if (liveIndex.has_value() && (layer == 1 || layer == 2))
    {
        // Relaxed order is enough, as each value is used on its own and guards no other data.
        const auto w = parameters->getModulationReadout()[(size_t) layer - 1][(size_t) *liveIndex].load (std::memory_order_relaxed);
        if (! nearlyEqual (w, liveValue))
        {
            liveValue = w;
            changed = true;
        }
    }
    // Only the dots move: their old and new places are repainted, not the ring, the frame and the knob.
    if (changed)
        repaint (dotsBefore.getUnion (getDotsArea()));
    return changed;
}

void ModulationOverlay::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == instanceSettings && property == InstanceSettings::selectedXmodParamId)
    {
        // Without this, a cleared selection, which reads as an empty string, would match an
        // overlay that has no parameter.
        if (parameterID.isEmpty())
            return;
        isXmodTarget = tree[property].toString() == parameterID;
    }
    else if (tree == userSettings && property == UserSettings::extendedMode)
    {
        extendedMode = (bool) tree[property];
    }
    else
    {
        return;
    }
    repaint();
}

void ModulationOverlay::mouseDown (const juce::MouseEvent&)
{
    // isXmodTarget is not set here: the tree reports the change to its listeners, so the overlay
    // selected before drops its mark by the same path that marks this one.
    if (isVisible())
        instanceSettings.setProperty (InstanceSettings::selectedXmodParamId, parameterID, nullptr);
}

juce::Colour ModulationOverlay::getColour() const
{
    return parameters != nullptr ? parameters->getParameterColour (parameterID) : juce::Colour (0xfff73a3a);
}

bool ModulationOverlay::hasModulation() const
{
    return ! (nearlyZero (xlfoAmount) && nearlyZero (xadsrAmount));
}

juce::Range<float> ModulationOverlay::getAmountArcDegrees() const
{
    // The LFO amount widens the arc on both sides, the envelope amount only on the side of its
    // sign. At proportion 0.5 with amounts 0.1 and 0.2 the knob stands at 0 degrees and the arc
    // runs from -30 to 90; with -0.2 it runs from -90 to 30.
    const auto knob = valueProportion * sweepDegrees - halfSweepDegrees;
    const auto from = knob - std::abs (xlfoAmount) * sweepDegrees + std::min (xadsrAmount, 0.0f) * sweepDegrees;
    const auto to = knob + std::abs (xlfoAmount) * sweepDegrees + std::max (xadsrAmount, 0.0f) * sweepDegrees;
    return { juce::jlimit (-halfSweepDegrees, halfSweepDegrees, from), juce::jlimit (-halfSweepDegrees, halfSweepDegrees, to) };
}

// The dots stand where the knob would show the value: through the parameter's own (possibly skewed)
// range, and the live value as an offset in the knob's 0..1 proportion.
float ModulationOverlay::getModulatedProportion() const
{
    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (juce::jlimit (range.start, range.end, modulatedValue)));
}

float ModulationOverlay::getLiveProportion() const
{
    // The sum stops at the ends of the sweep: 0.9 with a live value of 0.3 gives 1.
    return juce::jlimit (0.0f, 1.0f, valueProportion + liveValue);
}

void ModulationOverlay::drawTargetFrame (juce::Graphics& g, float inset) const
{
    // A stroke spreads half its width to each side, so moving the box in by that half keeps the
    // frame within the bounds.
    const auto box = getLocalBounds().toFloat().reduced (inset / 2.0f);
    juce::Path corner; // top-left bracket; the others are it rotated about their corner squares
    corner.startNewSubPath (0.0f, 16.0f);
    corner.lineTo (0.0f, 8.0f);
    // Angles run clockwise from twelve o'clock, so this quarter circle leads from (0, 8) to (8, 0)
    // and joins the two straight pieces.
    corner.addCentredArc (8.0f, 8.0f, 8.0f, 8.0f, 0.0f, -juce::MathConstants<float>::halfPi, 0.0f);
    corner.lineTo (16.0f, 0.0f);

    const juce::PathStrokeType stroke (inset, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // Top-left corners of the four 16-pixel squares, listed clockwise so that entry i fits a
    // bracket turned by i quarter turns about the square's centre (8, 8).
    const juce::Point<float> origins[] = { box.getTopLeft(), box.getTopRight().translated (-16.0f, 0.0f),
                                           box.getBottomRight().translated (-16.0f, -16.0f),
                                           box.getBottomLeft().translated (0.0f, -16.0f) };
    for (int i = 0; i < 4; ++i)
    {
        auto path = corner;
        path.applyTransform (juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::halfPi, 8.0f, 8.0f)
                                 .translated (origins[i]));
        g.strokePath (path, stroke);
    }
}

void ModulationOverlay::paint (juce::Graphics& g)
{
    if (! slider.isVisible())
        return;
    const auto frameShown = isXmodTarget && extendedMode;
    const auto inset = frameShown ? 3.0f : 2.0f;
    g.setColour (getColour());
    if (frameShown)
        drawTargetFrame (g, inset);

    // Until the owner sets a ringBounds with an area, the ring fills the whole overlay.
    const auto ring = ringBounds.getWidth() > 0.0f && ringBounds.getHeight() > 0.0f ? ringBounds : getLocalBounds().toFloat();
    const auto centre = ring.getCentre();
    const auto thickness = isXmodTarget ? 3.0f : 2.0f;
    if (hasModulation())
    {
        const auto radius = std::max (0.0f, std::min (ring.getWidth() - inset, ring.getHeight() - inset) / 2.0f);
        const auto arc = getAmountArcDegrees();
        juce::Path path;
        path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::degreesToRadians (arc.getStart()),
                            juce::degreesToRadians (arc.getEnd()), true);
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        const auto dot = centre.getPointOnCircumference (radius, proportionToRadians (getModulatedProportion()));
        g.fillEllipse (juce::Rectangle<float> (4.0f * thickness, 4.0f * thickness).withCentre (dot));
    }
    // Drawn last, so the live dot covers the modulated one where they meet.
    if (liveIndex.has_value() && ! nearlyZero (liveValue))
    {
        const auto radius = std::max (0.0f, std::min (ring.getWidth() - thickness, ring.getHeight() - thickness) / 2.0f);
        const auto dot = centre.getPointOnCircumference (radius, proportionToRadians (getLiveProportion()));
        g.setColour (juce::Colour (0xff1a1a1a));
        // The dark disc is 2 pixels wider than the white one on top, which leaves a rim of 1
        // pixel: 14 against 12 at thickness 3.
        g.fillEllipse (juce::Rectangle<float> (4.0f * thickness + 2.0f, 4.0f * thickness + 2.0f).withCentre (dot));
        g.setColour (juce::Colours::white);
        g.fillEllipse (juce::Rectangle<float> (4.0f * thickness, 4.0f * thickness).withCentre (dot));
    }
}
} // namespace osmira::components
