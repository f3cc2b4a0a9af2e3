#pragma once

#include "HV_Shared_Lib/gui/SliderAttachment.h"
#include "panels/EffectPanelStyle.h"
#include "panels/FxBasePanel.h"

#include <memory>

namespace osmira::panels
{
/** The Delay's panel: left and right times (tempo-synced lengths while "DelaySync" is on, linked by
    "DelayLink"), modulation, high-pass, feedback and level, sync, cross-feed and link switches.

    While the link is on, the user's own edit of either time knob sets both times in the same gesture
    (one drag, one undo step). Changes of a time made elsewhere (automation, patches, host state)
    never reach the other time, and each knob always shows its own time. Message thread. */
class DelayPanel : public FxBasePanel
{
public:
    DelayPanel (Parameters& parameters, InstanceSettings& instanceSettings);
    ~DelayPanel() override;

    void resized() override;

    using Knob = EffectPanelStyle::Knob;

    /** The knobs in the order LEFT, RIGHT, FREQ, DEPTH, HPF, FB, LEVEL, and their layout. */
    static const std::vector<EffectPanelStyle::KnobSpec>& getKnobLayout();
    std::vector<std::unique_ptr<Knob>> knobs;
    Knob& left;
    Knob& right;
    components::ToggleButton sync, crossFeed, link;
    juce::Label timeLabel, modLabel;
    components::Image firstBindingLine { "misc/binding-line.png" }, secondBindingLine { "misc/binding-line.png" };

private:
    void setupLinking();

    halvane::AsyncAudioParameterListener linkListener;
    std::unique_ptr<halvane::gui::SliderAttachment> leftTimeOnRightKnob, rightTimeOnLeftKnob;
};
} // namespace osmira::panels
