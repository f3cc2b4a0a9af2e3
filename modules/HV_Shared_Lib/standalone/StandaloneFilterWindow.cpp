#include "StandaloneFilterWindow.h"

#include "MainContentComponent.h"

namespace halvane
{
namespace
{
constexpr int absentPosition = -100;
const juce::String windowXKey{"windowX"};
const juce::String windowYKey{"windowY"};
} // namespace

StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                                                juce::PropertySet* settings, const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                const juce::Array<StandalonePluginHolder::PluginInOuts>& channels)
    : juce::DocumentWindow (title, backgroundColour, minimiseButton | closeButton)
{
    setLookAndFeel (&lookAndFeel);
    setConstrainer (&decoratorConstrainer);
    setTitleBarButtonsRequired (minimiseButton | closeButton, false);

    pluginHolder =
        std::make_unique<StandalonePluginHolder> (settings, preferredDefaultDeviceName, preferredSetupOptions, channels);

    setContentOwned (new MainContentComponent (*this), true);

    // Resizability first: its border changes the window's size, which the position depends on.
    if (auto* editor = getAudioProcessor()->getActiveEditor())
        setResizable (editor->isResizable(), false);

    const auto position = getInitialPosition (settings, getWidth(), getHeight());
    setBoundsConstrained ({position.x, position.y, getWidth(), getHeight()});
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    setLookAndFeel (nullptr);

    if (auto* settings = pluginHolder->settings)
    {
        settings->setValue (windowXKey, getX());
        settings->setValue (windowYKey, getY());
    }

    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder = nullptr;
}

juce::Point<int> StandaloneFilterWindow::getInitialPosition (const juce::PropertySet* settings, int width, int height)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (settings != nullptr)
    {
        const auto x = settings->getIntValue (windowXKey, absentPosition);
        const auto y = settings->getIntValue (windowYKey, absentPosition);

        if (x != absentPosition && y != absentPosition)
        {
            if (const auto* display = displays.getDisplayForRect ({x, y, width, height}))
            {
                const auto area = display->userArea;
                return {juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - width), x),
                        juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - height), y)};
            }
        }
    }

    if (const auto* primary = displays.getPrimaryDisplay())
        return {primary->userArea.getCentreX() - width / 2, primary->userArea.getCentreY() - height / 2};

    return {};
}

void StandaloneFilterWindow::closeButtonPressed()
{
    pluginHolder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

StandaloneFilterWindow::MainContentComponent* StandaloneFilterWindow::getMainContent() const
{
    return dynamic_cast<MainContentComponent*> (getContentComponent());
}

//==============================================================================
void StandaloneFilterWindow::DecoratorConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                                const juce::Rectangle<int>& previousBounds,
                                                                const juce::Rectangle<int>& limits, bool isStretchingTop,
                                                                bool isStretchingLeft, bool isStretchingBottom,
                                                                bool isStretchingRight)
{
    auto* content = owner.getMainContent();
    auto* editorConstrainer = content != nullptr ? content->getEditorConstrainer() : nullptr;

    if (editorConstrainer == nullptr)
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                       isStretchingBottom, isStretchingRight);
        return;
    }

    // Let the editor judge its own area, then put the border back around it.
    const auto border = content->computeBorder();
    const auto requested = bounds;

    border.subtractFrom (bounds);
    editorConstrainer->checkBounds (bounds, border.subtractedFrom (previousBounds), limits, isStretchingTop, isStretchingLeft,
                                    isStretchingBottom, isStretchingRight);
    border.addTo (bounds);
    bounds = bounds.withPosition (requested.getPosition());

    // Keep the edge that is not being dragged where it was.
    if (isStretchingTop && !isStretchingBottom)
        bounds = bounds.withBottomY (previousBounds.getBottom());
    else if (isStretchingBottom && !isStretchingTop)
        bounds = bounds.withY (previousBounds.getY());

    if (isStretchingLeft && !isStretchingRight)
        bounds = bounds.withRightX (previousBounds.getRight());
    else if (isStretchingRight && !isStretchingLeft)
        bounds = bounds.withX (previousBounds.getX());
}
} // namespace halvane
