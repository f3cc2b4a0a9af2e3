#include "panels/DelayPanel.h"

#include "panels/EffectPanelStyle.h"
#include "parameters/Parameters.h"
#include "parameters/ValueTextTables.h"

namespace osmira::panels
{
namespace
{
using components::Slider;
using components::ToggleButton;
} // namespace

DelayPanel::DelayPanel (Parameters& params, InstanceSettings& settings)
    : FxBasePanel (params, settings, InstanceSettings::lockFx3, "FxDelayEnableA", "FxDelayEnableB", {}),
      left ("LEFT", 0, "DelayTimeL", Slider::VectorKnob, params),
      right ("RIGHT", 0, "DelayTimeR", Slider::VectorKnob, params),
      frequency ("FREQ", 0, "DelayModFreq", Slider::VectorKnob, params),
      depth ("DEPTH", 0, "DelayModDpth", Slider::VectorKnob, params),
      highPass ("HPF", 0, "DelayHp", Slider::VectorKnob, params),
      feedback ("FB", 0, "DelayFb", Slider::VectorKnob, params),
      level ("LEVEL", 0, "DelayLevel", Slider::VectorKnob, params),
      sync ("DelaySync", ToggleButton::SyncSquare, params),
      crossFeed ("DelayXfeed", ToggleButton::Crossfeed, params),
      link ("DelayLink", ToggleButton::Link, params)
{
    background.setImage (EffectPanelStyle::background);
    setSize (background.getWidth(), background.getHeight());
    setTitle ("Delay");
    EffectPanelStyle::styleGroupLabel (timeLabel, "TIME");
    EffectPanelStyle::styleGroupLabel (modLabel, "MOD");

    // The times snap to the 14 note lengths while synced.
    for (auto* time : { &left, &right })
        time->getControl().setIsTimebaseSlider (true, tables::delaySyncLengths, params.getParameter ("DelaySync", 0));

    for (juce::Component* child : std::initializer_list<juce::Component*> { &firstBindingLine, &secondBindingLine, &timeLabel, &modLabel, &left,
                                                                            &right, &frequency, &depth, &highPass, &feedback, &level, &sync,
                                                                            &crossFeed, &link })
        addAndMakeVisible (child);

    setupLinking();
}

DelayPanel::~DelayPanel()
{
    linkListener.detach();
    leftTimeOnRightKnob.reset();
    rightTimeOnLeftKnob.reset();
}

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

    linkListener.attachToParameter (parameters.getParameter ("DelayLink", 0), [this] (float value) {
        const auto linked = value != 0.0f;
        leftTimeOnRightKnob->connected = linked;
        rightTimeOnLeftKnob->connected = linked;
    });
}

void DelayPanel::resized()
{
    layoutHeader();
    EffectPanelStyle::placeAtAnchor (left, 24, 64);
    EffectPanelStyle::placeAtAnchor (right, 122, 64);
    EffectPanelStyle::placeAtAnchor (frequency, 220, 64);
    EffectPanelStyle::placeAtAnchor (depth, 318, 64);
    EffectPanelStyle::placeAtAnchor (highPass, 122, 160);
    EffectPanelStyle::placeAtAnchor (feedback, 220, 160);
    EffectPanelStyle::placeAtAnchor (level, 318, 160);
    sync.setTopLeftPosition (38, 168);
    crossFeed.setTopLeftPosition (38, 208);
    link.setTopLeftPosition (88, 66);
    firstBindingLine.setTopLeftPosition (56, 57);
    secondBindingLine.setTopLeftPosition (252, 57);
    timeLabel.setBounds (firstBindingLine.getX() + 21, 46, 58, 20);
    modLabel.setBounds (secondBindingLine.getX() + 21, 46, 58, 20);
    for (auto* knob : { &left, &right, &frequency, &depth, &highPass, &feedback, &level })
        knob->getControl().updateModulationOverlayBounds();
}
} // namespace osmira::panels
