/*
 * Builds the delay's knobs from one layout table and couples the two time knobs. Each time knob
 * has a second, crossed attachment to the other side's time, and DelayLink switches both crossed
 * attachments on or off together. The table serves twice, for creating the knobs and for placing
 * them in resized, so its order ties the two steps together.
 */
#include "panels/DelayPanel.h"

#include "panels/EffectPanelStyle.h"
#include "parameters/Parameters.h"
#include "parameters/ValueTextTables.h"

namespace osmira::panels
{
namespace
{
using components::ToggleButton;
} // namespace

// LEFT and RIGHT must stay the first two entries, because the constructor takes its left and right
// references from indices 0 and 1. The list is built on the first call and shared by every panel.
const std::vector<EffectPanelStyle::KnobSpec>& DelayPanel::getKnobLayout()
{
    static const std::vector<EffectPanelStyle::KnobSpec> layout {
        { "LEFT", "DelayTimeL", 24, 64 },  { "RIGHT", "DelayTimeR", 122, 64 }, { "FREQ", "DelayModFreq", 220, 64 }, { "DEPTH", "DelayModDpth", 318, 64 },
        { "HPF", "DelayHp", 122, 160 },    { "FB", "DelayFb", 220, 160 },      { "LEVEL", "DelayLevel", 318, 160 },
    };
    return layout;
}

// left and right refer into knobs, which works because knobs is declared before them and members
// are initialised in order of declaration. The references stay good as long as the knob objects
// live.
DelayPanel::DelayPanel (Parameters& params, InstanceSettings& settings)
    : FxBasePanel (params, settings, InstanceSettings::lockFx3, "FxDelayEnableA", "FxDelayEnableB", {}),
      knobs (EffectPanelStyle::makeKnobs (getKnobLayout(), params)),
      left (*knobs[0]),
      right (*knobs[1]),
      sync ("DelaySync", ToggleButton::SyncSquare, params),
      crossFeed ("DelayXfeed", ToggleButton::Crossfeed, params),
      link ("DelayLink", ToggleButton::Link, params)
{
    background.setLayoutSize (EffectPanelStyle::backgroundSize);
    background.setImage (EffectPanelStyle::background);
    setSize (EffectPanelStyle::backgroundSize.x, EffectPanelStyle::backgroundSize.y);
    setTitle ("Delay");
    EffectPanelStyle::styleGroupLabel (timeLabel, "TIME");
    EffectPanelStyle::styleGroupLabel (modLabel, "MOD");

    // The times snap to the 14 note lengths while synced.
    for (auto* time : { &left, &right })
        time->getControl().setIsTimebaseSlider (true, tables::delaySyncLengths, params.getParameter ("DelaySync", 0));

    for (juce::Component* child : std::initializer_list<juce::Component*> { &firstBindingLine, &secondBindingLine, &timeLabel, &modLabel })
        addAndMakeVisible (child);
    for (auto& knob : knobs)
        addAndMakeVisible (*knob);
    // Added after the knobs, so the switches lie in front wherever they overlap.
    for (juce::Component* child : std::initializer_list<juce::Component*> { &sync, &crossFeed, &link })
        addAndMakeVisible (child);

    setupLinking();
}

// The link callback dereferences both crossed attachments, so it is detached before they are
// reset.
DelayPanel::~DelayPanel()
{
    linkListener.detach();
    leftTimeOnRightKnob.reset();
    rightTimeOnLeftKnob.reset();
}

// With the link on, dragging the left knob also writes the right time through the crossed
// attachment, and the other way round. Forwarding user edits only keeps a time changed by
// automation or a patch from spreading to the other side.
void DelayPanel::setupLinking()
{
    auto* undo = parameters.getUndoManager();
    auto& leftKnob = left.getControl();
    auto& rightKnob = right.getControl();
    leftTimeOnRightKnob = std::make_unique<halvane::gui::SliderAttachment> (parameters.getParameter ("DelayTimeL", 0), rightKnob, undo, false, false);
    rightTimeOnLeftKnob = std::make_unique<halvane::gui::SliderAttachment> (parameters.getParameter ("DelayTimeR", 0), leftKnob, undo, false, false);
    for (auto* cross : { leftTimeOnRightKnob.get(), rightTimeOnLeftKnob.get() })
        cross->forwardsUserEditsOnly = true;

    // The cross attachments renamed the knobs; each knob keeps the name of its own time.
    leftKnob.setName (parameters.getLayerParameterId ("DelayTimeL", 0));
    rightKnob.setName (parameters.getLayerParameterId ("DelayTimeR", 0));
    left.setName ("DelayTimeL");
    right.setName ("DelayTimeR");

    // Attached last, since the callback uses both crossed attachments and they must exist by then.
    // Any value other than 0 counts as linked.
    linkListener.attachToParameter (parameters.getParameter ("DelayLink", 0), [this] (float value) {
        const auto linked = value != 0.0f;
        leftTimeOnRightKnob->connected = linked;
        rightTimeOnLeftKnob->connected = linked;
    });
}

// The two group labels take their x from the binding lines, so the lines are placed first: 56 puts
// TIME at 77, and 252 puts MOD at 273.
void DelayPanel::resized()
{
    layoutHeader();
    EffectPanelStyle::placeKnobs (getKnobLayout(), knobs);
    sync.setTopLeftPosition (38, 168);
    crossFeed.setTopLeftPosition (38, 208);
    link.setTopLeftPosition (88, 66);
    firstBindingLine.setTopLeftPosition (56, 57);
    secondBindingLine.setTopLeftPosition (252, 57);
    timeLabel.setBounds (firstBindingLine.getX() + 21, 46, 58, 20);
    modLabel.setBounds (secondBindingLine.getX() + 21, 46, 58, 20);
}
} // namespace osmira::panels
