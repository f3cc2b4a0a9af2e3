/*
 * Connects the footer's tempo, tuning and MPE controls to the processor's settings and audio-side
 * handlers. Edits leave through the controls' callbacks, settings changes come back through the
 * tree listener, and tempo and tuning come back through a display poll that compares the
 * listeners' copies with the values last shown. Values are put on the controls without
 * notification, so showing one is not taken for an edit. The tuning controls have nothing to drive
 * until setGlobalTuningProvider has been called.
 */
#include "editor/PluginFooter.h"

#include "processor/PluginProcessor.h"

namespace osmira::components
{
namespace
{
const juce::Identifier enableMpeId { "enableMpe" };
const juce::Identifier referenceToneTuningId { "referenceToneTuning" };
} // namespace

PluginFooter::PluginFooter (juce::AudioProcessorValueTreeState& parameterState) : PluginFooterComponent (parameterState)
{
    // The reference cast throws if the state belongs to another kind of processor. The pointers
    // taken from it are not owned, so the processor has to outlive the footer.
    auto& processor = dynamic_cast<PluginProcessor&> (parameterState.processor);
    instanceSettings = &processor.getInstanceSettings().getTree();
    userSettings = &processor.getUserSettings().getTree();
    dawSyncHandler = &processor.getDawSyncHandler();

    // JUCE keeps listeners per ValueTree object, not per shared data, so the footer holds pointers
    // to the processor's own trees and the destructor deregisters from those same objects.
    userSettings->addListener (this);
    instanceSettings->addListener (this);

    tuningSlider.setRange (minimumTuning, maximumTuning, 1.0);
    tuningSlider.setDoubleClickReturnValue (true, defaultTuning);
    tuningSlider.setTooltip ("Global Tuning (Hz)");

    dawSyncHandler->addListener (this);
    tempoSlider.setRange (minimumTempo, maximumTempo, 1.0);
    tempoSlider.setDoubleClickReturnValue (true, defaultTempo);
    tempoSlider.setTooltip ("Tempo");
    shownTempo = tempo.load();
    // A slider clamps to the range it has at that moment, so setRange has to come first.
    tempoSlider.setValue (shownTempo, juce::dontSendNotification);
    tempoSlider.onValueChange = [this] { dawSyncHandler->setTempo (tempoSlider.getValue(), juce::sendNotificationAsync); };

    mpeButton.setButtonText ("MPE");
    mpeButton.setClickingTogglesState (true);
    mpeButton.setToggleState ((bool) (*instanceSettings)[enableMpeId], juce::dontSendNotification);
    mpeButton.onClick = [this] { instanceSettings->setProperty (enableMpeId, mpeButton.getToggleState(), nullptr); };
    mpeButton.setLookAndFeel (&mpeButtonLookAndFeel);
    mpeButton.setColour (juce::TextButton::textColourOnId, mpeOnTextColour);
    addAndMakeVisible (mpeButton);
    displayPoll.start();
}

PluginFooter::~PluginFooter()
{
    instanceSettings->removeListener (this);
    userSettings->removeListener (this);
    dawSyncHandler->removeListener (this);
    if (globalTuningProvider != nullptr)
        globalTuningProvider->removeListener (this);
    displayPoll.stop();
    // The look-and-feel is declared after the button and so is destroyed before it; the button
    // must let go of it first.
    mpeButton.setLookAndFeel (nullptr);
}

void PluginFooter::setGlobalTuningProvider (GlobalTuningProvider& provider)
{
    globalTuningProvider = &provider;
    provider.addListener (this);

    // An edit goes two ways: into the instance settings, without undo, and to the provider as a
    // float.
    tuningSlider.onValueChange = [this]
    {
        const auto value = tuningSlider.getValue();
        instanceSettings->setProperty (referenceToneTuningId, value, nullptr);
        globalTuningProvider->setTuning ((float) value);
    };

    // Shown without notification: nothing goes back to the settings or the provider.
    shownTuning = getLastState();
    tuningSlider.setValue (shownTuning.frequency, juce::dontSendNotification);
    tuningButton.setToggleState (shownTuning.referenceToneOn, juce::dontSendNotification);
}

// Does nothing before a provider is set, or when the provider already has this state.
void PluginFooter::tuningButtonToggled (bool isOn)
{
    // The provider keeps the switch in an atomic word the audio thread reads at the next block.
    if (globalTuningProvider != nullptr && isOn != globalTuningProvider->getState().referenceToneOn)
        globalTuningProvider->setReferenceToneOn (isOn);
}

void PluginFooter::tuningChanged (GlobalTuningProvider::TuningState)
{
    // Audio thread: the provider has stored the state in this listener's copy; the timer shows it.
}

void PluginFooter::tempoChanged (double)
{
    // Audio thread: the handler has stored the tempo in this listener's copy; the timer shows it.
}

bool PluginFooter::showAudioSideState()
{
    auto changed = false;

    // Compares with the raw tempo last read, not with the slider: a tempo of 20 shows as 30, the
    // minimum, yet is not taken for a change at each poll.
    if (const auto current = tempo.load(); current != shownTempo)
    {
        shownTempo = current;
        tempoSlider.setValue (current, juce::dontSendNotification);
        changed = true;
    }

    if (globalTuningProvider != nullptr)
        if (const auto current = getLastState(); current != shownTuning)
        {
            // A restored or changed tuning shows on the knob and the fork.
            shownTuning = current;
            tuningSlider.setValue (current.frequency, juce::dontSendNotification);
            tuningButton.setToggleState (current.referenceToneOn, juce::dontSendNotification);
            changed = true;
        }

    return changed;
}

void PluginFooter::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Tested before the tree is checked, so the property counts from the instance and the user
    // settings alike.
    if (property == juce::Identifier ("learn"))
        showLearnMode ((bool) tree[property]);

    // The callback may pass another ValueTree object for the same data, which only the ==
    // comparison recognises.
    if (&tree == instanceSettings || tree == *instanceSettings)
    {
        if (property == enableMpeId)
        {
            const auto on = (bool) tree[property];
            mpeButton.setToggleState (on, juce::dontSendNotification);
            mpeButton.setTooltip (on ? "Disable MPE" : "Enable MPE");
        }
    }
}

void PluginFooter::resized()
{
    auto right = layOutLeftGroup();
    const auto h = getHeight();
    // Slices come off the right end, so MPE is outermost and the CC buttons follow leftwards. At a
    // height of 30 each is 60 wide, 300 for the five; if space runs out, the last ones shrink to
    // nothing.
    mpeButton.setBounds (right.removeFromRight (2 * h));
    for (auto* button : { &ccAssignButton, &ccClearButton, &ccLoadButton, &ccSaveButton })
        button->setBounds (right.removeFromRight (2 * h));
}

void PluginFooter::MpeButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                               bool isMouseOverButton, bool isButtonDown)
{
    if (! isMouseOverButton && ! isButtonDown)
        return;
    g.setColour (juce::Colours::white);
    // A 60 by 30 button gets a 54 by 24 outline; jmax keeps the size from going negative below 6
    // pixels.
    g.drawRect (juce::Rectangle<float> (3.0f, 3.0f, juce::jmax (0.0f, (float) button.getWidth() - 6.0f),
                                        juce::jmax (0.0f, (float) button.getHeight() - 6.0f)),
                1.0f);
}
} // namespace osmira::components
