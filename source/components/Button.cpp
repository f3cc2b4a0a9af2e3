#include "components/Button.h"

#include "HV_Shared_Lib/midi/MidiCCManager.h"
#include "helpers/MidiLearnLookup.h"
#include "parameters/Parameters.h"

#include <map>

namespace osmira::components
{
namespace
{
struct ControllerTarget
{
    juce::Component::SafePointer<Button> button;
    bool high = false;
};

/** One entry per internal trigger id: the manager keeps the first callback registered for an id, so
    the callback finds the button alive now through this table. Message thread. */
std::map<juce::String, ControllerTarget>& controllerTargets()
{
    static std::map<juce::String, ControllerTarget> targets;
    return targets;
}
} // namespace

juce::String Button::getImageName (int type)
{
    static const char* const names[] = { "buttons/layer-display.png", "buttons/copy-a-to-b.png", "buttons/copy-b-to-a.png",
                                         "buttons/copy.png",          "buttons/paste.png",       "buttons/clear.png",
                                         "buttons/menu.png",          "buttons/arrow-up.png",    "buttons/arrow-down.png",
                                         "buttons/arrow-left.png",    "buttons/arrow-right.png", "buttons/both.png" };
    return type >= 0 && type < (int) std::size (names) ? juce::String (names[type]) : juce::String();
}

Button::Button (const juce::String& id, int type)
    : juce::Button (id), MidiMappableGuiBase (static_cast<juce::Component&> (*this)), LayeredParameter (id, nullptr),
      strip (this, getImageName (type), 2, false)
{
    overlayAlpha = 0.75f;
    setSize (strip.getFrameWidth(), strip.getFrameHeight());
    updateAttachment();
}

Button::~Button()
{
    attachment.reset();
    if (parameters != nullptr)
        parameters->getActiveLayerManager().removeLayerListener (this);
}

void Button::bindToParameters (Parameters& newParameters)
{
    if (parameters != nullptr)
        parameters->getActiveLayerManager().removeLayerListener (this);
    parameters = &newParameters;
    parameters->getActiveLayerManager().addLayerListener (this);
    updateAttachment();
}

bool Button::isRisingEdge (const juce::String& id, float value)
{
    auto& target = controllerTargets()[id];
    const auto high = value > 0.5f;
    const auto rising = high && ! target.high;
    target.high = high;
    return rising;
}

void Button::updateAttachment()
{
    if (parameters == nullptr || parameterID.isEmpty())
        return;
    auto* parameter = parameters->getParameter (parameterID, 0);
    if (parameter == nullptr)
        return;
    const auto activeId = parameters->getLayerParameterId (parameterID, 0);
    const auto previousId = parameters->getLayerParameterId (parameterID, parameters->getActiveLayerManager().getPreviousLayer());

    attachment.reset();
    attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, *this, parameters->getUndoManager());
    setName (activeId);
    auto* manager = helpers::getMidiCCManager (*parameters);
    if (manager != nullptr && Parameters::isMidiLearnable (activeId))
        setMidiCCManager (manager);
    if (midiCCManager != nullptr && midiCCManager->isLearnParameter (previousId))
        midiCCManager->setLearnParameter (activeId);

    if (manager != nullptr && parameters->hasInternalParameter (parameterID))
    {
        auto& target = controllerTargets()[parameterID];
        target.button = this;
        const auto id = parameterID;
        // A momentary controller sends 127 then 0, a knob sweeps many values: step once per rise.
        manager->registerParameterCallback (id, [id] (float value) {
            if (! isRisingEdge (id, value))
                return;
            if (auto* button = controllerTargets()[id].button.getComponent())
                button->triggerClick();
        });
    }
}

void Button::setShowToggleState (bool shouldShow)
{
    if (shouldShow == showToggleState)
        return;
    showToggleState = shouldShow;
    repaint();
}

void Button::paintButton (juce::Graphics& g, bool, bool)
{
    strip.useFixedProportion = showToggleState;
    if (showToggleState)
        strip.proportion = getToggleState() ? 1.0f : 0.0f;
    strip.paint (g);
}

void Button::paintOverChildren (juce::Graphics& g)
{
    if (isLearning())
        paintOverlay (g, getLocalBounds().toFloat(), (float) std::max (1, getHeight()));
}
} // namespace osmira::components
