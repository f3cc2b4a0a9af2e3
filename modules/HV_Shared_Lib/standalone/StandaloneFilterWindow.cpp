/*
 * Builds the standalone window around the processor's editor, places it on the screen and takes it
 * down again. The constructor creates the plug-in holder, then the content, and looks up the start
 * position once the size is settled. While the window is open, size requests pass through
 * DecoratorConstrainer to the editor's own constrainer, and a change of a child's bounds leads to
 * a check against the display's user area. The settings must outlive the window: the destructor
 * stores the position in them, and the holder writes its device setup there while it is destroyed.
 */
#include "StandaloneFilterWindow.h"

#include "MainContentComponent.h"

namespace halvane
{
namespace
{
// Either coordinate at this value counts as nothing stored, and the window is then centred.
constexpr int absentPosition = -100;
const juce::String windowXKey{"windowX"};
const juce::String windowYKey{"windowY"};
// Shared by the whole program: while set, getUserAreaFor returns it whatever the bounds and asks
// no display.
std::optional<juce::Rectangle<int>> userAreaOverride;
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

    // The holder comes before the content because getAudioProcessor reads through this pointer
    // without a check.
    pluginHolder =
        std::make_unique<StandalonePluginHolder> (settings, preferredDefaultDeviceName, preferredSetupOptions, channels);

    // The flag makes the window follow the content's size, now and whenever the content changes
    // it.
    setContentOwned (new MainContentComponent (*this), true);

    // Resizability first: its border changes the window's size, which the position depends on.
    if (auto* editor = getAudioProcessor()->getActiveEditor())
        setResizable (editor->isResizable(), false);

    // The size the editor takes on this screen first, so that the position is found for it.
    setBoundsConstrained (getBounds());
    const auto position = getInitialPosition (settings, getWidth(), getHeight());
    setBoundsConstrained ({position.x, position.y, getWidth(), getHeight()});
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    setLookAndFeel (nullptr);
    // Must run while the holder exists, as the settings are reached through it.
    saveWindowPosition();

    // The player lets go of the processor first, so that no audio runs through it while the
    // content is deleted. The content goes before the holder, because the holder deletes the
    // processor that the editor belongs to.
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder = nullptr;
}

void StandaloneFilterWindow::setUserAreaOverride (std::optional<juce::Rectangle<int>> area)
{
    userAreaOverride = area;
}

std::optional<juce::Rectangle<int>> StandaloneFilterWindow::getUserAreaFor (juce::Rectangle<int> bounds)
{
    if (userAreaOverride.has_value())
        return userAreaOverride;

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = bounds.isEmpty() ? displays.getPrimaryDisplay() : displays.getDisplayForRect (bounds);
    if (display != nullptr)
        return display->userArea;
    return std::nullopt;
}

juce::Rectangle<int> StandaloneFilterWindow::pullInside (juce::Rectangle<int> bounds, juce::Rectangle<int> area)
{
    // The upper limit is never below the lower one, so an oversized window lands on the area's
    // left or top edge. In an area of 1920 by 1040 at (0, 0), an 800 by 600 window at (1800, 900)
    // moves to (1120, 440), while one 2000 wide gets x = 0.
    return bounds.withPosition (juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - bounds.getWidth()), bounds.getX()),
                                juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - bounds.getHeight()), bounds.getY()));
}

juce::Point<int> StandaloneFilterWindow::getInitialPosition (const juce::PropertySet* settings, int width, int height)
{
    if (settings != nullptr)
    {
        const auto x = settings->getIntValue (windowXKey, absentPosition);
        const auto y = settings->getIntValue (windowYKey, absentPosition);
        // Only the position is stored, so it is paired with the present size to choose the display
        // and to pull the window inside.
        const juce::Rectangle<int> stored (x, y, width, height);

        if (x != absentPosition && y != absentPosition)
            if (const auto area = getUserAreaFor (stored))
                return pullInside (stored, *area).getPosition();
    }

    // Also reached when a position is stored but no display was found for it.
    if (const auto primary = getUserAreaFor ({}))
        return {primary->getCentreX() - width / 2, primary->getCentreY() - height / 2};

    return {};
}

void StandaloneFilterWindow::childBoundsChanged (juce::Component* child)
{
    juce::DocumentWindow::childBoundsChanged (child);
    keepInsideUserArea();
}

void StandaloneFilterWindow::keepInsideUserArea()
{
    // Stays zero when the window has no peer or the peer cannot tell its frame size yet.
    auto frame = juce::BorderSize<int>();
    if (auto* peer = getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;

    const auto outer = frame.addedTo (getBounds());
    // The limits apply to the outer rectangle, so the frame is added back to get the window's own
    // corner: with a frame of 8 at the left and 30 at the top, an outer corner pulled to (0, 0)
    // puts the window at (8, 30).
    if (const auto area = getUserAreaFor (outer))
        if (const auto inside = pullInside (outer, *area); inside != outer)
            setTopLeftPosition (inside.getX() + frame.getLeft(), inside.getY() + frame.getTop());
}

void StandaloneFilterWindow::saveWindowPosition()
{
    if (auto* settings = pluginHolder->settings)
    {
        settings->setValue (windowXKey, getX());
        settings->setValue (windowYKey, getY());
    }
}

void StandaloneFilterWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
    {
        app->systemRequestedQuit();
        return;
    }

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
    // Null until the constructor has set the content; the constrainer is installed before that.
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
    // Copied before the border comes off, since the steps below change position as well as size.
    const auto requested = bounds;

    border.subtractFrom (bounds);
    editorConstrainer->checkBounds (bounds, border.subtractedFrom (previousBounds), limits, isStretchingTop, isStretchingLeft,
                                    isStretchingBottom, isStretchingRight);
    border.addTo (bounds);
    // Only the size is taken from the editor's answer; the position goes back to the requested
    // one, which stands unless an edge is being dragged.
    bounds = bounds.withPosition (requested.getPosition());

    // Keep the edge that is not being dragged where it was.
    if (isStretchingTop && !isStretchingBottom)
        bounds = bounds.withBottomY (previousBounds.getBottom());
    else if (isStretchingBottom && !isStretchingTop)
        bounds = bounds.withY (previousBounds.getY());

    // Example: a window from x = 100 to 900 has its left edge dragged to 50, asking for a width of
    // 850. If the editor allows only 820, the right edge stays at 900 and x becomes 80.
    if (isStretchingLeft && !isStretchingRight)
        bounds = bounds.withRightX (previousBounds.getRight());
    else if (isStretchingRight && !isStretchingLeft)
        bounds = bounds.withX (previousBounds.getX());
}
} // namespace halvane
