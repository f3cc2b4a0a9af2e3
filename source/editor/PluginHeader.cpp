/*
 * Extends the shared header with a layout toggle and two buttons that let parameters step through
 * the presets. A step button forwards both its own clicks and its parameter's rises to the
 * matching arrow, so either way the arrow's own click handling does the work. The layout toggle
 * only writes the user setting; its look follows when the settings tree reports the change.
 */
#include "editor/PluginHeader.h"

#include "editor/GuiResources.h"
#include "parameters/Identifiers.h"
#include "processor/PluginProcessor.h"

namespace osmira::components
{
namespace
{
// A free function, since the base class needs the result before the header's own members exist.
// The pointer cast yields null for another processor type instead of throwing.
halvane::ptb::PatchManager* patchManagerOf (juce::AudioProcessorValueTreeState& state)
{
    auto* processor = dynamic_cast<PluginProcessor*> (&state.processor);
    return processor != nullptr ? &processor->getPatchManager() : nullptr;
}

// The hidden stepping parameters live in the processor's internal tree.
juce::RangedAudioParameter* hiddenParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* processor = dynamic_cast<PluginProcessor*> (&state.processor);
    return processor != nullptr ? processor->getParameters().getParameter (id) : state.getParameter (id);
}
} // namespace

PluginHeader::PresetStepButton::PresetStepButton (juce::RangedAudioParameter* parameter, const juce::String& parameterId,
                                                  juce::Button& arrow)
    : juce::Button (parameterId), target (arrow)
{
    if (parameter != nullptr)
    {
        // The attachment calls back on the message thread, where triggering a click is allowed,
        // even if the host changes the parameter elsewhere.
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter, [this] (float value) { parameterValueChanged (value); }, nullptr);
        // Starting from the current value keeps a parameter that is already high from stepping the
        // preset when the editor opens.
        isHigh = parameter->getValue() >= 0.5f;
    }
    onClick = [this] { target.triggerClick(); };
}

void PluginHeader::PresetStepButton::parameterValueChanged (float value)
{
    const auto high = value >= 0.5f;
    // Only a rise through 0.5 clicks. The values 0, 0.7, 1, 0.2, 0.6 give two clicks, at 0.7 and
    // at 0.6; the parameter has to fall below 0.5 before it can step again.
    if (high && ! isHigh)
        target.triggerClick();
    isHigh = high;
}

PluginHeader::PluginHeader (juce::AudioProcessorValueTreeState& parameterState)
    : PluginHeaderComponent (parameterState, patchManagerOf (parameterState)),
      layoutButton (halvane::gui::getSvgIcon ("layout_collapse_svg"), halvane::gui::Palette::headerText,
                    halvane::gui::getSvgIcon ("layout_extend_svg"), halvane::gui::Palette::headerText),
      previousPresetButton (hiddenParameter (parameterState, ids::PreviousPreset), ids::PreviousPreset, previousButton),
      nextPresetButton (hiddenParameter (parameterState, ids::NextPreset), ids::NextPreset, nextButton)
{
    if (const auto image = loadGuiImage ("misc/logo-halvane.png"); image.isValid())
        logo.setImage (image);

    layoutButton.setClickingTogglesState (true);
    layoutButton.onClick = [this] { toggleLayout(); };
    addAndMakeVisible (layoutButton);

    previousPresetButton.setName ("PrevPatch");
    nextPresetButton.setName ("NextPatch");
    for (auto* button : { &previousPresetButton, &nextPresetButton })
    {
        addAndMakeVisible (*button);
        button->setAlwaysOnTop (true);
    }
}

PluginHeader::~PluginHeader() = default;

void PluginHeader::toggleLayout()
{
    if (userSettings == nullptr)
        return;
    // Makes each layout change an undo step of its own.
    if (state.undoManager != nullptr)
        state.undoManager->beginNewTransaction();
    userSettings->setProperty (extendedModeId, ! (bool) (*userSettings)[extendedModeId], state.undoManager);
}

void PluginHeader::resized()
{
    // Runs first because the lines below use the space and the arrow bounds of the base layout.
    PluginHeaderComponent::resized();
    rightArea.removeFromLeft (22);
    layoutButton.setBounds (rightArea.removeFromRight (juce::roundToInt (0.8 * getHeight())).reduced (margin, 0));
    // Lies exactly over the arrow and always on top, so it gets the mouse clicks and passes them
    // on.
    previousPresetButton.setBounds (previousButton.getBounds());
    nextPresetButton.setBounds (nextButton.getBounds());
}

void PluginHeader::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    PluginHeaderComponent::valueTreePropertyChanged (tree, property);
    if (userSettings != nullptr && tree == *userSettings && property == extendedModeId)
    {
        const auto extended = (bool) tree[property];
        // No notification here: a click callback would flip the setting again.
        layoutButton.setToggleState (extended, juce::dontSendNotification);
        layoutButton.setTooltip (extended ? "Collapse" : "Extend");
    }
}
} // namespace osmira::components
