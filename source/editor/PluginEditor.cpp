#include "editor/PluginEditor.h"

#include "HV_Shared_Lib/gui/AlertComponentBase.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsTree.h"

namespace
{
std::optional<PluginEditor::HostEnvironment> hostEnvironmentOverride;

void setReverbsLoading (PluginProcessor& processor, bool loading)
{
    processor.getSynth (osmira::Enums::layerA).getEffects().setReverbLoading (loading);
    processor.getSynth (osmira::Enums::layerB).getEffects().setReverbLoading (loading);
}

/** Clears the reverbs' loading marks however the editor's construction ends. */
struct ReverbLoadingScope
{
    explicit ReverbLoadingScope (PluginProcessor& p) : processor (p) { setReverbsLoading (processor, true); }
    ~ReverbLoadingScope() { setReverbsLoading (processor, false); }
    PluginProcessor& processor;
};

void resendAllProperties (juce::ValueTree tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
        tree.sendPropertyChangeMessage (tree.getPropertyName (i));
}

template <typename Type>
Type* findSelfOrParent (juce::Component* component)
{
    for (; component != nullptr; component = component->getParentComponent())
        if (auto* found = dynamic_cast<Type*> (component))
            return found;
    return nullptr;
}

/** The editors open in this process, to tell their windows from the dialogs and alerts they open.
    Message thread. */
juce::Array<PluginEditor*>& getOpenEditors()
{
    static juce::Array<PluginEditor*> editors;
    return editors;
}

/** Knobs, buttons, keys and panels keep the keyboard focus where it is when clicked, so the computer
    keyboard goes on playing; text fields and lists take it, as they need their keys. */
void keepFocusOnClicks (juce::Component& component)
{
    if (dynamic_cast<juce::TextEditor*> (&component) != nullptr || dynamic_cast<juce::ListBox*> (&component) != nullptr)
        return;

    component.setMouseClickGrabsKeyboardFocus (false);
    for (auto* child : component.getChildren())
        keepFocusOnClicks (*child);
}
} // namespace

PluginEditor::PluginEditor (PluginProcessor& owner)
    : AudioProcessorEditor (owner), processor (owner), panel (owner), userSettings (owner.getUserSettings().getTree())
{
    setConstrainer (&constrainer);
    userSettings.addListener (this);

    addAndMakeVisible (panel);
    addAndMakeVisible (cornerResizer);
    setWantsKeyboardFocus (true);
    addKeyListener (&panel.getFrame());
    keepFocusOnClicks (panel);
    keepFocusOnClicks (cornerResizer);
    addMouseListener (&textEditingEnder, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    getOpenEditors().add (this);
    updateAltKeyState (juce::ModifierKeys::getCurrentModifiersRealtime());
    setLookAndFeel (&lookAndFeel);
    setResizable (false, false);

    broadcastSettings();

    // Scale and layout are known now: what the first paint draws is decoded meanwhile.
    imagePrefetcher.start (panel);
}

PluginEditor::~PluginEditor()
{
    removeKeyListener (&panel.getFrame());
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    getOpenEditors().removeAllInstancesOf (this);
    removeMouseListener (&textEditingEnder);
    panel.getMainPanel().keyboard.releaseKeyPressNotes();
    userSettings.removeListener (this);
    processor.getParameters().getOffsetEditManager().setAltHeld (false);
    setLookAndFeel (nullptr);
}

void PluginEditor::broadcastSettings()
{
    const ReverbLoadingScope reverbsLoading (processor);

    // Widgets bind to the active layer before anything shows.
    processor.getParameters().getActiveLayerManager().reannounceActiveLayer();

    // Every listener takes the current settings as its initialisation; "extendedMode" sizes the window.
    resendAllProperties (processor.getUserSettings().getTree());
    resendAllProperties (processor.getInstanceSettings().getTree());
}

void PluginEditor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == osmira::UserSettings::extendedMode)
        setExtendedMode ((bool)userSettings[property]);
}

void PluginEditor::setHostEnvironmentOverride (std::optional<HostEnvironment> environment)
{
    hostEnvironmentOverride = environment;
}

PluginEditor::HostEnvironment PluginEditor::getHostEnvironment()
{
    if (hostEnvironmentOverride.has_value())
        return *hostEnvironmentOverride;

    HostEnvironment environment;
    environment.isReaper = juce::PluginHostType().isReaper();

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        environment.mainDisplayUserArea = display->userArea;

    return environment;
}

std::optional<juce::Rectangle<int>> PluginEditor::getUserAreaAt (juce::Point<int> screenPoint)
{
    if (hostEnvironmentOverride.has_value())
        return hostEnvironmentOverride->mainDisplayUserArea;

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (screenPoint))
        return display->userArea;
    return std::nullopt;
}

std::optional<juce::Point<int>> PluginEditor::getRoomOnScreen (juce::Point<int> topLeft) const
{
    if (getPeer() == nullptr)
        return std::nullopt;
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        return getRoomInOwnWindow();

    const auto* parent = getParentComponent();
    const auto onScreen = parent != nullptr ? parent->localPointToGlobal (topLeft) : topLeft;
    const auto area = getUserAreaAt (onScreen);

    if (!area.has_value() || !area->contains (onScreen))
        return std::nullopt;
    return area->getBottomRight() - onScreen;
}

std::optional<juce::Point<int>> PluginEditor::getRoomInOwnWindow() const
{
    auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());
    auto* content = window != nullptr ? window->getContentComponent() : nullptr;

    if (content == nullptr || (content != this && ! content->isParentOf (this)))
        return std::nullopt;

    // Around the editor: what the content shows above or beside it (a banner), the window's own
    // title bar and border, and the frame a window manager draws.
    const auto inContent = content->getLocalArea (this, getLocalBounds());
    auto decoration = window->getContentComponentBorder().addedTo (juce::BorderSize<int> (inContent.getY(), inContent.getX(), 0, 0));
    if (const auto frame = window->getPeer()->getFrameSizeIfPresent())
        decoration = decoration.addedTo (*frame);

    const auto area = getUserAreaAt (window->getScreenBounds().getCentre());
    if (! area.has_value())
        return std::nullopt;
    return juce::Point<int> (area->getWidth() - decoration.getLeftAndRight(), area->getHeight() - decoration.getTopAndBottom());
}

void PluginEditor::setExtendedMode (bool extended)
{
    using osmira::panels::PluginPanel;

    panel.getBackground().setImage (extended ? "backgrounds/main-extended.png" : "backgrounds/main.png");
    panel.getExtensionPanel().setVisible (extended);

    const auto h = extended ? PluginPanel::extendedDesignHeight : PluginPanel::normalDesignHeight;
    const auto s = (float)(double)userSettings[osmira::UserSettings::scaleFactor];

    getConstrainer()->setFixedAspectRatio (juce::jmax (0.0, (double)PluginPanel::designWidth / h));

    auto maxWidth = (float)maximumWidth, maxHeight = 2.0f * (float)h;
    const auto environment = getHostEnvironment();

    // The standalone program's window knows its own title bar and frame: the constrainer fits it
    // into the user area exactly.
    if (environment.mainDisplayUserArea.has_value() && processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        // Some hosts add a title bar and borders of their own: keep the whole window on screen.
        const auto k = environment.isReaper ? 0.92f : 0.97f;
        maxWidth = juce::jmin (k * (float)environment.mainDisplayUserArea->getWidth(), maxWidth);
        maxHeight = juce::jmin (k * (float)environment.mainDisplayUserArea->getHeight(), maxHeight);
    }

    // Rounded, so a stored width such as 920 / 2600 reopens at 920 and not a pixel narrower.
    setSize (juce::roundToInt (s * (float)PluginPanel::designWidth), (int)(s * (float)h));
    panel.setSize (PluginPanel::designWidth, h);
    panel.resized();

    // As the framework's resize limits do, on the editor's own constrainer: re-attaching it tells the
    // host wrapper that the editor is resizable now, then the current bounds are constrained.
    constrainer.setSizeLimits (minimumWidth, minimumHeight, (int)maxWidth, (int)maxHeight);
    setConstrainer (nullptr);
    setConstrainer (&constrainer);
    setBoundsConstrained (getBounds());
}

void PluginEditor::Constrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                             const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                             bool isStretchingBottom, bool isStretchingRight)
{
    ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, isStretchingTop, isStretchingLeft, isStretchingBottom,
                                             isStretchingRight);

    const auto aspect = getFixedAspectRatio();

    if (aspect <= 0.0)
        return;

    // Enlarging with the corner keeps the top left: in a host, whose window cannot be moved from
    // here, the corner stops where the screen's user area ends.
    if (const auto room = editor.getRoomOnScreen (bounds.getPosition()))
    {
        const auto fitting = juce::jmin (room->x, (int)(room->y * aspect));
        if (bounds.getWidth() > fitting)
            bounds.setWidth (juce::jmax (getMinimumWidth(), fitting));
    }

    // The small epsilon keeps exact products (1300 / (2600 / 1506) = 753) from truncating to one less.
    const auto height = juce::jlimit (getMinimumHeight(), juce::jmax (getMinimumHeight(), getMaximumHeight()),
                                      (int)(bounds.getWidth() / aspect + 1.0e-6));

    if (isStretchingTop)
        bounds.setTop (bounds.getBottom() - height);
    else
        bounds.setHeight (height);
}

void PluginEditor::updateAltKeyState (const juce::ModifierKeys& modifiers)
{
    processor.getParameters().getOffsetEditManager().setAltHeld (modifiers.isAltDown());
}

void PluginEditor::parentHierarchyChanged()
{
    if (isShowing() || isOnDesktop())
        grabKeyboardFocus();
}

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

juce::TextEditor* PluginEditor::getTextFieldBeingEdited() const
{
    auto* field = findSelfOrParent<juce::TextEditor> (juce::Component::getCurrentlyFocusedComponent());
    return field != nullptr && isParentOf (field) ? field : nullptr;
}

bool PluginEditor::keyStateChanged (bool isKeyDown)
{
    updateAltKeyState (juce::ModifierKeys::getCurrentModifiersRealtime());

    // Keys reach the editor from whatever inside it has the focus, unless that took them itself.
    if (getTextFieldBeingEdited() != nullptr)
        return false;
    return panel.getMainPanel().keyboard.keyStateChanged (isKeyDown);
}

bool PluginEditor::keyPressed (const juce::KeyPress& key)
{
    // A key that plays a note does nothing else.
    return getTextFieldBeingEdited() == nullptr && panel.getMainPanel().keyboard.keyPressed (key);
}

void PluginEditor::releaseKeysThatNoLongerPlay()
{
    if (!hasKeyboardFocus (true) || getTextFieldBeingEdited() != nullptr)
        panel.getMainPanel().keyboard.releaseKeyPressNotes();
}

bool PluginEditor::isOwnWindow (juce::Component& component)
{
    auto* window = component.getTopLevelComponent();
    if (window == getTopLevelComponent())
        return true;

    // Dialogs and alerts are this editor's unless another editor shows in them.
    for (auto* editor : getOpenEditors())
        if (editor->getTopLevelComponent() == window)
            return false;
    return true;
}

void PluginEditor::globalFocusChanged (juce::Component* focusedComponent)
{
    const auto previous = std::exchange (lastFocused, focusedComponent);
    const auto previousWasOwn = std::exchange (lastFocusWasOwn, focusedComponent != nullptr && isOwnWindow (*focusedComponent));

    if (! isShowing() || isCurrentlyBlockedByAnotherModalComponent())
        return;

    // Keys go to the focused component and its parents, or with nothing focused to the window
    // alone: either way they would never reach the keyboard.
    if (focusedComponent != nullptr)
    {
        // The window holding the editor took the focus for itself (as a standalone window does when
        // it is activated).
        if (focusedComponent->isParentOf (this))
            grabKeyboardFocus();
        return;
    }

    // Nothing has the focus: a text field ended its editing (Return, Escape), or what had the
    // focus was closed, hidden or deleted (a dialog, an alert). Unless the user went to another
    // window, the editor takes it back.
    if (! previousWasOwn)
        return;
    const auto holderGone = previous == nullptr || ! previous->isShowing();
    if (auto* peer = getPeer(); holderGone || (peer != nullptr && peer->isFocused()))
        grabKeyboardFocus();
}

std::unique_ptr<juce::ComponentTraverser> PluginEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<KeyboardFocusTraverser> (*this);
}

juce::Component* PluginEditor::KeyboardFocusTraverser::getDefaultComponent (juce::Component* parent)
{
    if (parent == &editor || parent == &editor.panel)
        return &editor;
    return juce::KeyboardFocusTraverser::getDefaultComponent (parent);
}

void PluginEditor::TextEditingEnder::mouseDown (const juce::MouseEvent& e)
{
    auto* field = editor.getTextFieldBeingEdited();
    auto* clicked = e.eventComponent;

    if (field == nullptr || clicked == nullptr || field == clicked || field->isParentOf (clicked))
        return;
    // An alert keeps its own text box while its buttons are pressed.
    if (findSelfOrParent<halvane::gui::AlertComponentBase> (clicked) != nullptr)
        return;

    editor.grabKeyboardFocus();
}

void PluginEditor::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    updateAltKeyState (modifiers);
    AudioProcessorEditor::modifierKeysChanged (modifiers);
}

void PluginEditor::focusGained (FocusChangeType)
{
    updateAltKeyState (juce::ModifierKeys::getCurrentModifiersRealtime());
}

void PluginEditor::focusLost (FocusChangeType)
{
    if (!hasKeyboardFocus (true))
        processor.getParameters().getOffsetEditManager().setAltHeld (false);
    releaseKeysThatNoLongerPlay();
}

void PluginEditor::focusOfChildComponentChanged (FocusChangeType)
{
    if (!hasKeyboardFocus (true))
        processor.getParameters().getOffsetEditManager().setAltHeld (false);
    releaseKeysThatNoLongerPlay();
}

void PluginEditor::resized()
{
    const auto s = (float)getWidth() / (float)osmira::panels::PluginPanel::designWidth;
    const auto c = (int)(s * 32.0f);
    cornerResizer.setBounds (getWidth() - c, getHeight() - c, c, c);
    panel.setEditorTransform (juce::AffineTransform::scale (s));
    osmira::setScaleFactor (userSettings, s);
}
