#pragma once

#include "editor/ImagePrefetcher.h"
#include "editor/PluginPanel.h"
#include "editor/WindowEventWaker.h"
#include "lookandfeel/Global.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

class PluginProcessor;

/** The instrument's editor window: the plug-in panel at its design size of 2600 pixels wide, scaled
    as a whole to the window. The window keeps the aspect ratio of the current layout (normal or
    extended, from the user setting "extendedMode") and the user's scale ("scaleFactor", width / 2600),
    so the next editor opens at the same size. The Alt key switches offset editing. The computer
    keyboard plays the on-screen keyboard whenever the editor has the keyboard focus and no text
    field is being edited: clicks outside text fields and lists leave the focus where it is, and
    when a text field ends its editing or a dialog of the editor closes, the editor takes the focus
    back. On opening, every
    panel and widget picks up the processor's current settings through one broadcast of the settings
    trees; the reverbs are told not to apply their presets during it. Message thread. */
class PluginEditor : public juce::AudioProcessorEditor,
                     private juce::ValueTree::Listener,
                     private juce::FocusChangeListener,
                     public juce::DragAndDropContainer
{
public:
    static constexpr int minimumWidth = 650;
    static constexpr int minimumHeight = 305;
    static constexpr int maximumWidth = 5200;

    /** What the size limits depend on outside the editor: the main display's user area (none
        without a display) and whether the host is REAPER. */
    struct HostEnvironment
    {
        std::optional<juce::Rectangle<int>> mainDisplayUserArea;
        bool isReaper = false;
    };

    explicit PluginEditor (PluginProcessor& processor);
    ~PluginEditor() override;

    void setExtendedMode (bool extended);
    void updateAltKeyState (const juce::ModifierKeys& modifiers);

    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;
    void resized() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** The text field of the editor that has the keyboard, if any: while one does, the computer
        keyboard types into it instead of playing. */
    juce::TextEditor* getTextFieldBeingEdited() const;

    osmira::panels::PluginPanel& getPanel() noexcept { return panel; }
    juce::ResizableCornerComponent& getCornerResizer() noexcept { return cornerResizer; }

    /** The environment the limits are computed for; tests replace it (nullopt: detect it). */
    static void setHostEnvironmentOverride (std::optional<HostEnvironment> environment);
    static HostEnvironment getHostEnvironment();

    /** The user area of the display that holds a screen point (with an environment override: its
        main display's), if any. */
    static std::optional<juce::Rectangle<int>> getUserAreaAt (juce::Point<int> screenPoint);

    /** How large the editor may grow on screen; nothing when it is not on screen. In a host, which
        places its window itself: with its top left at `topLeft` (in its parent's space), up to where
        the screen's user area ends. In the standalone program's window, which moves itself back
        inside: as large as the user area holds with the window's title bar, border and frame. */
    std::optional<juce::Point<int>> getRoomOnScreen (juce::Point<int> topLeft) const;

private:
    /** Keeps the aspect ratio with the height truncated, as the design's scale gives it: a width of
        1300 is 611 high (1223 x 0.5), not 612; in a host, keeps the resize corner on screen. */
    class Constrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit Constrainer (PluginEditor& e) : editor (e) {}

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                          bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;

    private:
        PluginEditor& editor;
    };

    /** Gives the focus that something inside the panel lets go (an alert that closes, a browser
        that hides) to the editor, instead of to the panel's first button. */
    class KeyboardFocusTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        explicit KeyboardFocusTraverser (PluginEditor& e) : editor (e) {}
        juce::Component* getDefaultComponent (juce::Component* parent) override;

    private:
        PluginEditor& editor;
    };

    /** Ends the editing of a text field when a click lands anywhere else in the editor. */
    class TextEditingEnder : public juce::MouseListener
    {
    public:
        explicit TextEditingEnder (PluginEditor& e) : editor (e) {}
        void mouseDown (const juce::MouseEvent& e) override;

    private:
        PluginEditor& editor;
    };

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    std::optional<juce::Point<int>> getRoomInOwnWindow() const;
    bool isOwnWindow (juce::Component& component);
    void broadcastSettings();
    void releaseKeysThatNoLongerPlay();

    PluginProcessor& processor;
    osmira::lookandfeel::Global lookAndFeel;
    Constrainer constrainer{*this};
    osmira::panels::PluginPanel panel;
    juce::ResizableCornerComponent cornerResizer{this, &constrainer};
    juce::ValueTree userSettings;
    TextEditingEnder textEditingEnder{*this};
    // Where the keyboard focus was at the last change, and whether in a window of this editor.
    juce::WeakReference<juce::Component> lastFocused;
    bool lastFocusWasOwn = false;
    // Declared after the panel: its threads are done before the panel's pictures go.
    ImagePrefetcher imagePrefetcher;
    WindowEventWaker eventWaker{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
