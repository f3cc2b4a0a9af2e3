#include "HV_Shared_Lib/gui/AlertWithButtons.h"

namespace halvane::gui
{
AlertWithButtons::AlertWithButtons (juce::String titleText, juce::String messageText, Callback onButton, juce::StringArray texts)
    : AlertComponentBase (std::move (titleText), std::move (messageText)), buttonTexts (std::move (texts)),
      callback (std::move (onButton))
{
    for (const auto& text : buttonTexts)
    {
        auto* button = buttons.add (new juce::TextButton (text));
        addAndMakeVisible (button);
        button->setName (text);
        button->onClick = [this, button]
        {
            if (callback)
                callback (this, button);

            setVisible (false);
        };
    }
}

juce::Component* AlertWithButtons::getDefaultFocusComponent()
{
    return juce::isPositiveAndBelow (defaultButtonIndex, buttons.size()) ? buttons[defaultButtonIndex] : nullptr;
}

void AlertWithButtons::resized()
{
    layOutButtons();
}

int AlertWithButtons::getWidthNeededBy (juce::TextButton& button, int height)
{
    // The framework's button text keeps side indents and squeezes a caption to 70 % of its width
    // before it cuts it; a squeeze to 80 % still reads well.
    const auto font = getLookAndFeel().getTextButtonFont (button, height);
    const auto indent = juce::jmin (juce::roundToInt (0.6f * font.getHeight()), 2 + height / 4);
    return (int) std::ceil (0.8f * font.getStringWidthFloat (button.getButtonText())) + 2 * indent;
}

void AlertWithButtons::layOutButtons()
{
    // Each button owns a slot of 17.5 % of the width with a margin of 2.5 % on both sides. The
    // slot factor is the single-precision value just above 0.175, which decides the rounding of
    // the row's start on common sizes.
    constexpr float slot = 0.17500001f;
    const auto w = getWidth();
    const auto h = getHeight();
    const auto n = buttons.size();

    auto x = juce::jmin (w, juce::roundToInt ((0.5f - (float) n * slot * 0.5f) * (float) w));
    auto roomLeft = w - x;
    const auto margin = juce::roundToInt (0.025f * (float) w);
    const auto y = juce::roundToInt (0.8f * (float) h);
    auto width = juce::jmax (0, (int) (slot * (float) w) - 2 * margin);
    const auto height = juce::jmax (0, (int) (0.15f * (float) h));
    auto step = juce::roundToInt (slot * (float) w);

    // A caption longer than its slot widens every slot alike, as far as the alert allows: a button
    // never shows its text cut short.
    auto widest = 0;
    for (auto* button : buttons)
        widest = juce::jmax (widest, getWidthNeededBy (*button, height));

    if (n > 0 && widest > width)
    {
        step = juce::jmin (widest + 2 * margin, (w - 2 * margin) / n);
        width = juce::jmax (0, step - 2 * margin);
        x = (w - n * step) / 2;
        roomLeft = w - x;
    }

    for (auto* button : buttons)
    {
        button->setBounds (x + margin, y, width, height);
        const auto advance = juce::jmin (roomLeft, step);
        x += advance;
        roomLeft -= advance;
    }
}
} // namespace halvane::gui
