/*
 * Turns a static table of control specs into the widgets of one effect page. The constructor makes
 * one widget per row, and resized and getParameterIds look up the same rows again by effectType,
 * so widget i belongs to row i. A page's position in the outer table is the effect type itself, so
 * reordering the pages would change what a stored type shows.
 */
#include "panels/FxPage.h"

namespace osmira::panels
{
namespace
{
using components::Dropdown;
using components::Slider;
using components::ToggleButton;
using Kind = FxPage::Kind;

constexpr int knob = Slider::VectorKnob;
// Centred between the two controls before it (see ControlSpec).
constexpr int betweenPrevious = -1;
} // namespace

// Returns a reference into a static table, so it stays valid after the call and repeated calls
// give the same rows. Types 0 to 6 pick a page; -1 or 7 gives the empty list, and a page built
// from that has no controls.
const std::vector<FxPage::ControlSpec>& FxPage::getLayout (int effectType)
{
    static const std::vector<ControlSpec> none;
    static const std::vector<ControlSpec> pages[] = {
        {},
        { { "DEPTH", Kind::slider, knob, "ChorusDpth", 39, 64 },
          { "MODE", Kind::dropdown, Dropdown::ChorusModeStrip, "ChorusMode", 159, 64 },
          { "RATE", Kind::slider, knob, "ChorusRate", 39, 160 },
          { "MIX", Kind::slider, knob, "ChorusMix", 159, 160 } },
        { { "DEPTH", Kind::slider, knob, "PhaserDepth", 19, 64 },
          { "RATE", Kind::slider, knob, "PhaserRate", 99, 64 },
          { "POLES", Kind::dropdown, Dropdown::PhaserPolesStrip, "PhaserPoles", 179, 64 },
          { "CENTRE", Kind::slider, knob, "PhaserCentre", 19, 160 },
          { "RES", Kind::slider, knob, "PhaserRes", 99, 160 },
          { "MIX", Kind::slider, knob, "PhaserMix", 179, 160 },
          { "", Kind::toggle, ToggleButton::SyncSquare, "PhaserSync", betweenPrevious, 146 } },
        { { "DRIVE", Kind::slider, knob, "DistDrive", 39, 64 },
          { "TYPE", Kind::dropdown, Dropdown::DistortionTypeStrip, "DistType", 159, 64 },
          { "TONE", Kind::slider, knob, "DistTone", 39, 160 },
          { "MIX", Kind::slider, knob, "DistMix", 159, 160 } },
        { { "CUT", Kind::slider, knob, "FilterFxCutoff", 39, 64 },
          { "MODE", Kind::dropdown, Dropdown::FilterModeStrip, "FilterFxMode", 159, 64 },
          { "RESO", Kind::slider, knob, "FilterFxResonance", 39, 160 },
          { "KB", Kind::slider, knob, "FilterFxKeyTrack", 159, 160 } },
        { { "DEPTH", Kind::slider, knob, "TremoloDepth", 39, 64 },
          { "WAVE", Kind::dropdown, Dropdown::TremoloShapeStrip, "TremoloWaveform", 159, 64 },
          { "RATE", Kind::slider, knob, "TremoloRate", 39, 160 },
          { "PHASE", Kind::slider, knob, "TremoloPhase", 159, 160 },
          { "", Kind::toggle, ToggleButton::SyncSquare, "TremoloSync", 112, 134 } },
        { { "ATT", Kind::slider, knob, "CompressorAttack", 19, 64 },
          { "REL", Kind::slider, knob, "CompressorRelease", 99, 64 },
          { "RATIO", Kind::dropdown, Dropdown::TextSquare, "CompressorRatio", 179, 64 },
          { "THRES", Kind::slider, knob, "CompressorThreshold", 19, 160 },
          { "GAIN", Kind::slider, knob, "CompressorGain", 99, 160 },
          { "MIX", Kind::slider, knob, "CompressorMix", 179, 160 } },
    };
    return effectType >= 0 && effectType < (int) std::size (pages) ? pages[effectType] : none;
}

FxPage::FxPage (Parameters& parameters, int type) : effectType (type)
{
    for (const auto& spec : getLayout (type))
    {
        std::unique_ptr<juce::Component> control;
        // The type number is a Slider, Dropdown or ToggleButton style depending on kind, and the
        // casts do not check it, so the two must agree within a row.
        if (spec.kind == Kind::slider)
            control = std::make_unique<components::Labeled<Slider>> (spec.caption, 0, spec.parameterID, (Slider::Type) spec.type, parameters);
        else if (spec.kind == Kind::dropdown)
            control = std::make_unique<components::Labeled<Dropdown>> (spec.caption, 0, spec.parameterID, (Dropdown::Type) spec.type, parameters);
        else
            control = std::make_unique<ToggleButton> (spec.parameterID, spec.type, parameters);
        addAndMakeVisible (*control);
        controls.push_back (std::move (control));
    }
    setInterceptsMouseClicks (false, true);
}

juce::StringArray FxPage::getParameterIds() const
{
    juce::StringArray ids;
    for (const auto& spec : getLayout (effectType))
        ids.add (spec.parameterID);
    return ids;
}

void FxPage::resized()
{
    const auto& layout = getLayout (effectType);
    for (size_t i = 0; i < layout.size(); ++i)
    {
        const auto& spec = layout[i];
        auto& control = *controls[i];
        auto x = spec.x;
        // With an anchor of 39 and 10 pixels of extra width, the control starts at 34.
        if (auto* slider = dynamic_cast<components::Labeled<Slider>*> (&control))
            x -= slider->getExtraWidth() / 2;
        else if (auto* dropdown = dynamic_cast<components::Labeled<Dropdown>*> (&control))
            x -= dropdown->getExtraWidth() / 2;
        else if (spec.x == betweenPrevious && i >= 2)
        {
            // Rows are placed in table order, so the two controls before this one already have
            // their positions here. The Phaser's sync toggle follows RES at 99 and MIX at 179, and
            // its centre lands midway between theirs. With i below 2 there would be no pair to
            // measure.
            const auto centre = [] (const juce::Component& c) { return c.getX() + c.getWidth() / 2; };
            x = (centre (*controls[i - 2]) + centre (*controls[i - 1])) / 2 - control.getWidth() / 2;
        }
        control.setTopLeftPosition (x, spec.y);
    }
    // Runs after the whole page is placed, so no overlay is worked out from a knob's old position.
    for (const auto& control : controls)
        if (auto* slider = dynamic_cast<components::Labeled<Slider>*> (control.get()))
            slider->getControl().updateModulationOverlayBounds();
}
} // namespace osmira::panels
