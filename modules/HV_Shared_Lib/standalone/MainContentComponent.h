#pragma once

#include "StandaloneFilterWindow.h"

namespace halvane
{
/** The main window's content: the processor's editor, and above it a banner while audio input is
    muted to avoid a feedback loop (only for processors with audio inputs and outputs). The content
    follows the editor's size; the window follows the content. Message thread only. */
class StandaloneFilterWindow::MainContentComponent : public juce::Component,
                                                     private juce::Value::Listener,
                                                     private juce::Button::Listener,
                                                     private juce::ComponentListener
{
public:
    explicit MainContentComponent (StandaloneFilterWindow& window);
    ~MainContentComponent() override;

    void resized() override;

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    juce::ComponentBoundsConstrainer* getEditorConstrainer() const;

    /** The room the window needs around the editor: its content border, plus the banner while it shows. */
    juce::BorderSize<int> computeBorder() const;

    /** The banner shown while input is muted. */
    class NotificationArea : public juce::Component
    {
    public:
        static constexpr int height = 30;

        explicit NotificationArea (juce::Button::Listener* settingsButtonListener);

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::Label notification;
        juce::TextButton settingsButton;
    };

private:
    void inputMutedChanged (bool muted);
    void valueChanged (juce::Value& value) override;
    void buttonClicked (juce::Button*) override {} // the devices are set in the editor's settings dialog
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    juce::Rectangle<int> getSizeToContainEditor() const;
    int getBannerHeight() const noexcept { return shouldShowNotification ? NotificationArea::height : 0; }

    StandaloneFilterWindow& owner;
    NotificationArea notification{this};
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Value inputMutedValue;
    bool shouldShowNotification = false;
    bool preventResizingEditor = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
} // namespace halvane
