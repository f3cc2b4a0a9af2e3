/*
 * Switches a pair of labels between the patch name and the parameter changed last.
 * parameterChanged stores the change in atomics, handleAsyncUpdate turns it into text on the
 * message thread, and a timer brings the patch name back. suppressParameterDisplay gates that
 * path: a metadata child arriving in the patch tree raises it, and patchLoadFinished lowers it, so
 * values set during a load are not shown one by one.
 */
#include "HV_Shared_Lib/gui/Parameter_Display.h"

#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"

namespace halvane::gui
{
Parameter_Display::ParamValueLabel::ParamValueLabel (Parameter_Display& owner,
                                                     std::atomic<juce::RangedAudioParameter*>& parameterOfLastChange)
    : lastParameter (parameterOfLastChange), display (owner)
{
}

void Parameter_Display::ParamValueLabel::textWasEdited()
{
    if (onTextEdited)
        onTextEdited();
}

void Parameter_Display::ParamValueLabel::editorShown (juce::TextEditor*)
{
    // With the timer running, the patch name would replace the value while it is being typed.
    // Closing the editor starts the full time again.
    display.stopTimer();
}

void Parameter_Display::ParamValueLabel::editorAboutToBeHidden (juce::TextEditor*)
{
    display.startTimer (displayTimeMs);
}

Parameter_Display::Parameter_Display (juce::AudioProcessorValueTreeState* state, ptb::PatchManager* manager)
    : parameterState (state), patchManager (manager), valueLabel (*this, lastParameter)
{
    font = juce::LookAndFeel::getDefaultLookAndFeel().getLabelFont (nameLabel);
    addAndMakeVisible (nameLabel);
    addChildComponent (valueLabel);
    // One click opens the editor, and losing focus keeps the typed text instead of discarding it.
    valueLabel.setEditable (true, false, false);
    valueLabel.setJustificationType (juce::Justification::centredRight);

    if (patchManager != nullptr)
    {
        // A virtual call from the constructor runs this class's version, even if a derived class
        // overrides it.
        attachToPatchManager();
        updatePatchName();
    }
}

Parameter_Display::~Parameter_Display()
{
    detachFromPatchManager();
    stopTimer();
    // A change reported on another thread may still be queued and must not reach a destroyed
    // object.
    cancelPendingUpdate();
}

void Parameter_Display::listenToPatchTree (bool shouldListen)
{
    // ValueTree listeners belong to the handle they were added to, not to the shared data. The
    // handle is therefore kept in a member, and the listener is taken off before the handle is
    // replaced.
    patchTree.removeListener (this);
    patchTree = {};

    if (shouldListen && patchManager != nullptr)
    {
        // A handle on the manager's current patch tree, which is replaced in place by each load.
        patchTree = patchManager->getCurrentPatch();
        patchTree.addListener (this);
    }
}

void Parameter_Display::attachToPatchManager()
{
    if (patchManager == nullptr)
        return;

    patchManager->addListener (this);
    listenToPatchTree (true);
}

void Parameter_Display::detachFromPatchManager()
{
    if (patchManager == nullptr)
        return;

    patchManager->removeListener (this);
    listenToPatchTree (false);
}

void Parameter_Display::updatePatchName()
{
    if (patchManager == nullptr)
        return;

    const auto name = patchManager->getCurrentPatchName();
    nameLabel.setText (name.isEmpty() ? juce::String ("Init") : name, juce::dontSendNotification);
}

void Parameter_Display::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The name gets 70 percent and the value the rest: a width of 200 splits into 140 and 60.
    const auto split = juce::jmin (w, juce::roundToInt (0.7f * (float) w));
    nameLabel.setBounds (0, 0, split, h);
    valueLabel.setBounds (split, 0, w - split, h);
    font.setHeight ((float) juce::roundToInt (0.5f * (float) h));

    for (auto* label : {&nameLabel, static_cast<juce::Label*> (&valueLabel)})
    {
        if (label->getFont() != font)
        {
            label->setFont (font);
            label->repaint();
        }
    }
}

void Parameter_Display::showSliderValue (juce::Slider* slider)
{
    if (slider != nullptr)
        parameterChanged (slider->getName(), (float) slider->getValue());
}

void Parameter_Display::parameterChanged (const juce::String& parameterId, float newValue)
{
    if (suppressParameterDisplay.load())
        return;

    // An unknown id stores null, which handleAsyncUpdate ignores. Several changes before the
    // message thread gets round to them collapse into one update that shows the latest.
    lastParameter.store (parameterState != nullptr ? parameterState->getParameter (parameterId) : nullptr);
    lastValue.store (newValue);

    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void Parameter_Display::handleAsyncUpdate()
{
    auto* parameter = lastParameter.load();

    if (parameter == nullptr)
        return;

    // The flag's earlier value is put back at the end, not false, because a queued update can run
    // while a load holds it up.
    const auto previous = suppressParameterDisplay.exchange (true);
    const auto& range = parameter->getNormalisableRange();
    // getText expects a normalised value. In a linear range of 0 to 10 with step 1, 3.4 snaps to 3
    // and becomes 0.3.
    const auto normalised = range.convertTo0to1 (range.snapToLegalValue ((float) lastValue.load()));

    nameLabel.setText (parameter->getName (maximumNameLength) + ": ", juce::dontSendNotification);
    valueLabel.setVisible (true);
    valueLabel.setText (parameter->getText (normalised, maximumValueLength), juce::dontSendNotification);
    startTimer (displayTimeMs);
    suppressParameterDisplay.store (previous);
}

// JUCE timers repeat, so the stop makes this a single shot even without a patch manager; in that
// case the last text stays.
void Parameter_Display::timerCallback()
{
    if (patchManager != nullptr)
        patchLoadFinished();

    stopTimer();
}

void Parameter_Display::patchLoadFinished()
{
    stopTimer();
    // Has to come before the flag is lowered, since showText puts back the value it found.
    showText (patchManager != nullptr ? patchManager->getCurrentPatchName() : juce::String());

    // A load's "metadata" announcement ends here: parameter changes are shown again.
    suppressParameterDisplay.store (false);
}

void Parameter_Display::patchQuickSaved (ptb::PatchManager&)
{
    showText ("Patch Quick Saved");
    startTimer (displayTimeMs);
}

void Parameter_Display::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.getType() != ptb::ids::metadata)
        return;

    // A timeout left from an earlier change would call patchLoadFinished and lower the flag in the
    // middle of the load.
    stopTimer();
    // The parameter values of the load arrive after this; the load's end shows changes again.
    suppressParameterDisplay.store (true);
    displayedText = child.getProperty (ptb::ids::name).toString();
    nameLabel.setText (displayedText, juce::dontSendNotification);
    valueLabel.setText ({}, juce::dontSendNotification);
    valueLabel.setVisible (false);
}

// Leaves the timer to its callers: a quick save starts it afterwards, while a finished load needs
// none.
void Parameter_Display::showText (const juce::String& text)
{
    const auto previous = suppressParameterDisplay.exchange (true);
    displayedText = text;
    nameLabel.setText (text, juce::dontSendNotification);
    valueLabel.setText ({}, juce::dontSendNotification);
    valueLabel.setVisible (false);
    suppressParameterDisplay.store (previous);
}
} // namespace halvane::gui
