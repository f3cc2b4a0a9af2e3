/*
 * Keeps the editor, the banner strip above it and the content around both in step. When the editor
 * changes size, the listener callback resizes the content to fit; when the content is resized from
 * outside, resized() gives the editor the room below the banner. preventResizingEditor tells the
 * two directions apart. A change of the muted value shows or hides the banner and alters the
 * content's height by the same amount.
 */
#include "MainContentComponent.h"

namespace halvane
{
namespace
{
// Falls back to the generic editor when the processor has none or its creation yields null. The
// caller owns the result.
std::unique_ptr<juce::AudioProcessorEditor> createEditorFor (juce::AudioProcessor& processor)
{
    if (processor.hasEditor())
        if (auto* editor = processor.createEditorIfNeeded())
            return std::unique_ptr<juce::AudioProcessorEditor> (editor);

    return std::make_unique<juce::GenericAudioProcessorEditor> (processor);
}
} // namespace

StandaloneFilterWindow::MainContentComponent::MainContentComponent (StandaloneFilterWindow& window)
    : owner (window), editor (createEditorFor (*window.getAudioProcessor()))
{
    inputMutedValue.referTo (owner.pluginHolder->shouldMuteInput);

    editor->addComponentListener (this);
    // The editor had its size before the listener was added, so the first fit is made by hand.
    componentMovedOrResized (*editor, false, true);
    addAndMakeVisible (editor.get());

    addChildComponent (notification);

    if (owner.pluginHolder->processorHasPotentialFeedbackLoop)
    {
        inputMutedValue.addListener (this);
        // Adding a listener does not report the present value, so it is read here.
        shouldShowNotification = (bool)inputMutedValue.getValue();
    }

    inputMutedChanged (shouldShowNotification);
}

StandaloneFilterWindow::MainContentComponent::~MainContentComponent()
{
    editor->removeComponentListener (this);

    // The processor forgets its editor before the editor's parts are torn down.
    owner.getAudioProcessor()->editorBeingDeleted (editor.get());
    editor = nullptr;
}

void StandaloneFilterWindow::MainContentComponent::resized()
{
    auto area = getLocalBounds();

    if (shouldShowNotification)
        notification.setBounds (area.removeFromTop (NotificationArea::height));

    // The editor may carry a scale transform: its position is given in its own coordinates.
    const auto topLeft = area.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());

    // While the content follows the editor, only the position is set; setting bounds here would
    // send a size back to the editor that is still reporting its own.
    if (preventResizingEditor)
        editor->setTopLeftPosition (topLeft.roundToInt());
    else
        editor->setBoundsConstrained (editor->getLocalArea (this, area.toFloat()).withPosition (topLeft).toNearestInt());
}

juce::ComponentBoundsConstrainer* StandaloneFilterWindow::MainContentComponent::getEditorConstrainer() const
{
    return editor->getConstrainer();
}

juce::BorderSize<int> StandaloneFilterWindow::MainContentComponent::computeBorder() const
{
    return owner.getContentComponentBorder().addedTo (juce::BorderSize<int> (getBannerHeight(), 0, 0, 0));
}

void StandaloneFilterWindow::MainContentComponent::inputMutedChanged (bool muted)
{
    // Set before setSize, because getBannerHeight() and resized() both read it. With an 800 x 600
    // editor the content becomes 800 x 630, and resized() takes the 30 off again, leaving the
    // editor's size as it was.
    shouldShowNotification = muted;
    notification.setVisible (muted);

    const auto editorArea = getSizeToContainEditor();
    setSize (editorArea.getWidth(), editorArea.getHeight() + getBannerHeight());
}

void StandaloneFilterWindow::MainContentComponent::valueChanged (juce::Value& value)
{
    inputMutedChanged ((bool)value.getValue());
}

void StandaloneFilterWindow::MainContentComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    // The editor resized itself: follow it without handing the size back to it.
    const juce::ScopedValueSetter<bool> adapting (preventResizingEditor, true);

    const auto editorArea = getSizeToContainEditor();
    setSize (editorArea.getWidth(), editorArea.getHeight() + getBannerHeight());
}

juce::Rectangle<int> StandaloneFilterWindow::MainContentComponent::getSizeToContainEditor() const
{
    // Converting to the content's coordinates includes the editor's transform: 400 x 300 at scale
    // 1.5 needs 600 x 450.
    return getLocalArea (editor.get(), editor->getLocalBounds());
}

//==============================================================================
StandaloneFilterWindow::MainContentComponent::NotificationArea::NotificationArea (juce::Button::Listener* settingsButtonListener)
    : notification ("notification", "Audio input is muted to avoid feedback loop"), settingsButton ("Settings...")
{
    // Opaque requires paint() to cover the whole area, which its bottom row and the fill above it
    // do together.
    setOpaque (true);
    notification.setColour (juce::Label::textColourId, juce::Colours::black);
    settingsButton.addListener (settingsButtonListener);

    addAndMakeVisible (notification);
    addAndMakeVisible (settingsButton);
}

void StandaloneFilterWindow::MainContentComponent::NotificationArea::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();

    g.setColour (juce::Colour (0xffb8860b));
    g.fillRect (area.removeFromBottom (1));

    g.setColour (juce::Colour (0xfffafad2));
    g.fillRect (area);
}

void StandaloneFilterWindow::MainContentComponent::NotificationArea::resized()
{
    // At the height of 30 this leaves a row 20 high; the label gets what the button's 70 leave.
    auto area = getLocalBounds().reduced (5);
    settingsButton.setBounds (area.removeFromRight (70));
    notification.setBounds (area);
}
} // namespace halvane
