/*
 * Two templates that wrap a parameter control in a larger component. Labeled adds a caption,
 * derives its size from the control and may widen itself to fit the text, then corrects its
 * position so that the control stays where the layout put it. Stepped puts arrow buttons at both
 * ends of a control and sends their clicks through the control's own setValueFromClick(). In both,
 * setting the size in the constructor already runs resized(), so the control must exist and have
 * its natural size by then.
 */
#pragma once

#include "components/Button.h"
#include "components/Dropdown.h"
#include "helpers/MouseForwarder.h"
#include "lookandfeel/Fonts.h"

#include <memory>

namespace osmira::components
{
/** A control with a caption below it or to its left ("DEPTH", "RATE"); clicks on the caption fall
    through to what lies behind. T is Slider or Dropdown. Message thread. */
template <typename T>
class Labeled : public juce::Component,
                public helpers::MouseForwarder<Labeled<T>, juce::Component>,
                public helpers::GlobalPosition<Labeled<T>>
{
public:
    // Space added to the control's height for a caption below it, or to its width for positions 1
    // and 2.
    static constexpr int captionHeight = 26;
    static constexpr int captionWidth = 64;

    // Position 0 puts the caption below, and 1 puts it on the left with the control at the right
    // edge. juce::Component is the first base, so it is already constructed when the mouse
    // forwarder receives the reference to it.
    Labeled (const juce::String& captionText, int position, const juce::String& parameterID, typename T::Type type, Parameters& parameters)
        : helpers::MouseForwarder<Labeled<T>, juce::Component> (static_cast<juce::Component&> (*this)),
          control (std::make_unique<T> (parameterID, type, parameters)),
          captionPosition (position),
          hasImage (control->getStrip().hasImage())
    {
        caption.setText (captionText, juce::dontSendNotification);
        caption.setFont (lookandfeel::makeLegendFont());
        caption.setBorderSize ({ 0, 1, 0, 1 });
        caption.setJustificationType (captionPosition == 1 ? juce::Justification::centredLeft : juce::Justification::centred);
        // The label itself must let the mouse through as well, since a child is tested separately
        // from its parent's own area.
        caption.setInterceptsMouseClicks (false, false);

        if (captionPosition == 0)
            setSize (control->getWidth(), control->getHeight() + captionHeight);
        else if (captionPosition == 1 || captionPosition == 2)
            setSize (control->getWidth() + captionWidth, control->getHeight());

        const auto width = getWidth();
        auto wanted = width;
        // Chosen at compile time because the two control classes offer different type queries; the
        // branch not taken is never instantiated for T.
        if constexpr (std::is_same_v<T, Dropdown>)
        {
            const auto t = control->getDropdownType();
            // These types get 8 extra pixels of width.
            if (t == Dropdown::TextNarrow || t == Dropdown::ModeStrip)
                wanted = std::max (wanted, width + 8);
            else if (t >= Dropdown::ChorusModeStrip && t <= Dropdown::TremoloShapeStrip)
                wanted = std::max (wanted, 74);
        }
        else
        {
            const auto t = control->getType();
            if (t == Slider::ValueField || t == Slider::VectorKnob || t == Slider::VectorKnobBipolar)
                wanted = std::max (wanted, width + 8);
        }
        // a caption below its control is as wide as its text, centred under the control
        if (captionPosition == 0)
            wanted = std::max (wanted, (int) std::ceil (caption.getFont().getStringWidthFloat (captionText)) + 4);
        if (wanted > width)
        {
            // Remembered for setGlobalPosition(): a control 60 wide under a caption that needs 75
            // gives 15.
            extraWidth = wanted - width;
            setSize (wanted, getHeight());
        }
        // Added before the control so that it lies behind it; in positions 1 and 2 the caption
        // spans the whole component and the two overlap.
        addAndMakeVisible (caption);
        addAndMakeVisible (*control);
    }

    // The point is moved into the control's coordinates and the control decides, so transparent
    // parts it rejects are rejected here too. Anything outside its bounds, the caption included,
    // is refused.
    bool hitTest (int x, int y) override
    {
        const auto bounds = control->getBounds();
        return bounds.contains (x, y) && control->hitTest (x - bounds.getX(), y - bounds.getY());
    }

    // Copies the list text colour into the caption, which holds it until the look and feel next
    // changes.
    void lookAndFeelChanged() override { caption.setColour (juce::Label::textColourId, getLookAndFeel().findColour (juce::ListBox::textColourId)); }

    void resized() override
    {
        if (captionPosition == 0)
        {
            // In a component lower than 26 pixels the caption takes the full height and the
            // control's area becomes empty rather than negative.
            const auto c = std::min (getHeight(), captionHeight);
            caption.setBounds (0, getHeight() - c, getWidth(), c);
            // A control with a picture may use the full area; one without is kept 4 pixels away
            // from the edges.
            const auto area = hasImage ? juce::Rectangle<int> (0, 0, getWidth(), std::max (getHeight() - c, 0))
                                       : juce::Rectangle<int> (4, 4, std::max (getWidth() - 8, 0), std::max (getHeight() - 8 - c, 0));
            // A control smaller than the area in either direction keeps its size and is centred;
            // otherwise it is fitted to the area.
            if (control->getWidth() < area.getWidth() || control->getHeight() < area.getHeight())
                control->setBounds (area.withSizeKeepingCentre (control->getWidth(), control->getHeight()));
            else
                control->setBounds (area);
        }
        else if (captionPosition == 1 || captionPosition == 2)
        {
            caption.setBounds (getLocalBounds());
            const auto y = (getHeight() - control->getHeight()) / 2;
            const auto x = captionPosition == 1 ? getWidth() - control->getWidth() : 0;
            control->setBounds (x, y, control->getWidth(), control->getHeight());
            // The third argument means read-only, so passing the opposite of the current editable
            // state preserves it.
            control->setTextBoxStyle (captionPosition == 1 ? juce::Slider::TextBoxRight : juce::Slider::TextBoxLeft,
                                      control->isTextBoxEditable() ? false : true, 0, 0);
        }
    }

    // Moves left by half the added width. With 15 extra, x = 100 becomes 93, and a picture control
    // 60 wide centred in 75 starts 7 pixels in, back at 100.
    void setGlobalPosition (int x, int y) override { helpers::GlobalPosition<Labeled<T>>::setGlobalPosition (x - extraWidth / 2, y); }

    T& getControl() noexcept { return *control; }
    juce::Label& getCaption() noexcept { return caption; }
    int getExtraWidth() const noexcept { return extraWidth; }

private:
    // Declared before hasImage, whose initialiser already reads the control's strip; members are
    // built in declaration order.
    std::unique_ptr<T> control;
    juce::Label caption;
    int captionPosition;
    bool hasImage;
    int extraWidth = 0;
};

/** A value field between a left and a right arrow that step the value down and up, wrapping around
    (while offset editing, the other layer follows). Message thread. */
template <typename T>
class Stepped : public juce::Component, public helpers::GlobalPosition<Stepped<T>>
{
public:
    Stepped (const juce::String& parameterID, typename T::Type type, Parameters& parameters)
        : control (parameterID, type, parameters), decButton ("dec_button", Button::ArrowLeft), incButton ("inc_button", Button::ArrowRight)
    {
        // 114 is the width of the whole row, arrows included; resized() then narrows the control
        // to what the arrows leave.
        control.setSize (114, control.getHeight());
        setSize (control.getWidth(), control.getHeight());
        decButton.onClick = [this] { decrement(); };
        incButton.onClick = [this] { increment(); };
        addAndMakeVisible (control);
        addAndMakeVisible (decButton);
        addAndMakeVisible (incButton);
    }

    // On a range of 0 to 5, 0 goes to 5 and 5 goes to 4. The step is a fixed 1.0, so this suits
    // whole-number parameters.
    void decrement()
    {
        const auto v = control.getValue();
        control.setValueFromClick (v <= control.getMinimum() ? control.getMaximum() : v - 1.0);
    }

    // The mirror of decrement(): on the same range 5 goes to 0.
    void increment()
    {
        const auto v = control.getValue();
        control.setValueFromClick (v >= control.getMaximum() ? control.getMinimum() : v + 1.0);
    }

    void resized() override
    {
        const auto decWidth = std::min (decButton.getWidth(), getWidth());
        decButton.setBounds (0, (getHeight() - decButton.getHeight()) / 2, decWidth, decButton.getHeight());
        // The left arrow has first claim on the width. At 30 pixels with arrows of 20, the left
        // gets 20, the right 10 and the control 0.
        const auto incWidth = std::min (incButton.getWidth(), getWidth() - decWidth);
        incButton.setBounds (getWidth() - incWidth, (getHeight() - incButton.getHeight()) / 2, incWidth, incButton.getHeight());
        control.setBounds (decWidth, 0, std::max (0, getWidth() - decWidth - incWidth), getHeight());
    }

    T control;
    Button decButton;
    Button incButton;
};
} // namespace osmira::components
