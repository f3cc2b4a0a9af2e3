/*
 * Connects an image button to a parameter that can differ per layer, and to MIDI learn.
 * updateAttachment() does the wiring: an ordinary parameter mirrors the toggle state, while an
 * internal one is watched by followTrigger(), which turns rising values into clicks.
 * bindToParameters() supplies the parameter set, registers for layer changes and then wires the
 * button. Painting shows a frame of the image strip, with an overlay on top during MIDI learn.
 */
#include "components/Button.h"

#include "HV_Shared_Lib/midi/MidiCCManager.h"
#include "helpers/MidiLearnLookup.h"
#include "parameters/Parameters.h"


namespace osmira::components
{

juce::String Button::getImageName (int type)
{
    static const char* const names[] = { "buttons/layer-display.png", "buttons/copy-a-to-b.png", "buttons/copy-b-to-a.png",
                                         "buttons/copy.png",          "buttons/paste.png",       "buttons/clear.png",
                                         "buttons/menu.png",          "buttons/arrow-up.png",    "buttons/arrow-down.png",
                                         "buttons/arrow-left.png",    "buttons/arrow-right.png", "buttons/both.png" };
    // Type 3 gives "buttons/copy.png"; a type outside 0 to 11 gives an empty name instead of
    // reading past the table.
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
    // The layer manager holds a pointer to this listener, so it must be told before the button is
    // gone.
    if (parameters != nullptr)
        parameters->getActiveLayerManager().removeLayerListener (this);
}

void Button::bindToParameters (Parameters& newParameters)
{
    // Leaves the old set's layer manager first, so rebinding does not keep the button listening to
    // two of them.
    if (parameters != nullptr)
        parameters->getActiveLayerManager().removeLayerListener (this);
    parameters = &newParameters;
    parameters->getActiveLayerManager().addLayerListener (this);
    updateAttachment();
}

void Button::followTrigger (float normalisedValue)
{
    const auto high = normalisedValue >= 0.5f;
    const auto rising = high && ! triggerHigh;
    // The state is stored before the click, so a value change caused by the click is compared with
    // the new state. The sequence 0, 1, 0.8, 0, 1 clicks twice.
    triggerHigh = high;

    if (rising)
        triggerClick();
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

    // Both kinds are released before one is made, so the button does not stay tied to the previous
    // parameter as well.
    attachment.reset();
    triggerAttachment.reset();

    // An internal trigger ("PreviousPreset", "NextPreset") is followed, not mirrored: a momentary
    // controller sends 127 then 0 and a knob sweeps many values, and each rise past the middle
    // clicks the button once.
    if (parameters->hasInternalParameter (parameterID))
    {
        // Starting from the current value means that attaching to a parameter already past the
        // middle does not count as a rise.
        triggerHigh = parameter->getValue() >= 0.5f;
        triggerAttachment = std::make_unique<juce::ParameterAttachment> (
            *parameter, [this, parameter] (float value) { followTrigger (parameter->convertTo0to1 (value)); }, nullptr);
    }
    else
    {
        attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, *this, parameters->getUndoManager());
    }
    setName (activeId);
    auto* manager = helpers::getMidiCCManager (*parameters);
    if (manager != nullptr && Parameters::isMidiLearnable (activeId))
        setMidiCCManager (manager);
    // If MIDI learn was waiting for this control on the previous layer, it is moved to the active
    // layer's parameter, so the next controller is assigned to what the button now shows.
    if (midiCCManager != nullptr && midiCCManager->isLearnParameter (previousId))
        midiCCManager->setLearnParameter (activeId);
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
    // With the toggle state shown, the strip is pinned to one end: 1 for on, 0 for off. Otherwise
    // the strip picks the frame itself.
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
