#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::gui
{
/** Base of every in-window alert that AlertManager lays over its parent: a title, a message and
    the look-and-feel that draws them. Escape hides the alert; the manager then deletes it. */
class AlertComponentBase : public juce::Component
{
public:
    /** What a look-and-feel implements to draw alerts; without it the alert draws a plain box. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        /** Paints one alert box. Empty areas are replaced by their defaults, which the caller sees. */
        virtual void drawAlert (juce::Graphics&, juce::Rectangle<int> bounds, const juce::String& title,
                                const juce::String& message, juce::Rectangle<int>& titleArea,
                                juce::Rectangle<int>& messageArea) = 0;

        /** An alert whose own controls sit lower down: the message goes higher. */
        virtual void drawAlertWithMessageArea (juce::Graphics&, juce::Rectangle<int> bounds, juce::String title,
                                               juce::String message) = 0;
    };

    /** Finds the component that takes the keyboard focus when the alert is shown. */
    struct Traverser : public juce::KeyboardFocusTraverser
    {
        juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
    };

    AlertComponentBase (juce::String title, juce::String message);

    /** The component that receives the keyboard focus when the alert grabs it; none here. */
    virtual juce::Component* getDefaultFocusComponent() { return nullptr; }

    /** Draws with this look-and-feel (not owned; may be null for the parent's). */
    void setAlertLookAndFeel (juce::LookAndFeel* newLookAndFeel);

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getMessage() const noexcept { return message; }

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** Draws a message centred in its area: in this font as `drawFittedText` sets it when it fits,
        else wrapped (a word wider than a line, such as a name or a path, is cut where the line ends)
        and set smaller until it does, first in `area`, then in `room` (a larger part of the alert,
        when given), never below `readableShare` of the font unless even `room` cannot hold the text
        then. A long message never runs over the title or the buttons. */
    static void drawMessage (juce::Graphics&, const juce::String& message, juce::Rectangle<int> area, const juce::Font& font,
                             juce::Colour colour, int maximumLines, float minimumHorizontalScale = 0.0f,
                             juce::Rectangle<int> room = {});

    /** The smallest share of its font a message is set at while the alert holds it: 0.8 of the
        alert's message font keeps capitals 7 pixels tall in an editor at half size. */
    static constexpr float readableShare = 0.8f;

protected:
    /** The look-and-feel in force when it can draw alerts, else null. */
    LookAndFeelMethods* getAlertMethods();

    /** The area of a control under the message: 60 % of the width, centred, 15 % of the height
        high, its top at the fraction `top` of the height. */
    juce::Rectangle<int> getControlArea (float top) const;

    /** The plain box drawn when the look-and-feel has no alert drawing of its own. */
    void paintPlainAlert (juce::Graphics&, juce::Rectangle<int> messageArea);

    juce::LookAndFeel* lookAndFeel = nullptr;
    juce::String title;
    juce::String message;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertComponentBase)
};
} // namespace halvane::gui
