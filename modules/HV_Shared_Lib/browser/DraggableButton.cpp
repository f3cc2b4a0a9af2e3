/*
 * A slider painted as a button panel with its value as centred text. The mouse handling stays with
 * juce::Slider, and a popup-menu click additionally opens the menu. Nothing is painted until a
 * look-and-feel is assigned.
 */
#include "DraggableButton.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"

namespace halvane::ptb
{
DraggableButton::DraggableButton()
{
    popup.targetComponent = this;
}

void DraggableButton::paint (juce::Graphics& g)
{
    if (GUI_Base::lookAndFeel == nullptr)
        return;

    const auto isDown = isMouseButtonDown();
    GUI_Base::lookAndFeel->drawButtonPanel (g, *this, isMouseOver(), isDown);

    const auto w = getWidth();
    const auto h = getHeight();
    auto font = GUI_Base::lookAndFeel->getHeaderFont();
    // The text takes 0.8 of the height times the scale, capped at the full height: 20 pixels give
    // 16 at scale 1, and 24 cut to 20 at scale 1.5.
    font.setHeight (juce::jmin ((float)h, (float)juce::roundToInt (0.8f * (float)h) * GUI_Base::lookAndFeel->scale));
    g.setFont (font);

    auto colour = findColour (isDown ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    const auto enabled = isEnabled() && (getParentComponent() == nullptr || getParentComponent()->isEnabled());
    g.setColour (enabled ? colour : colour.withMultipliedAlpha (0.5f));

    const auto yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float)h));
    // For a 60 by 20 button with a 16 pixel font this is the smaller of 10 and 20 / 4 + 2 = 7, so
    // small buttons keep room for text.
    const auto indent = juce::jmin (juce::roundToInt (0.6f * font.getHeight()), juce::jmin (w, h) / 4 + 2);

    if (w - 2 * indent > 0)
        g.drawFittedText (getTextFromValue (getValue()), indent, yIndent, w - 2 * indent, h - 2 * yIndent,
                          juce::Justification::centred, 2);
}

void DraggableButton::mouseUp (const juce::MouseEvent& event)
{
    juce::Slider::mouseUp (event);

    if (!event.mods.isPopupMenu())
        return;

    // The menu can close after the button has been deleted, so the callback checks a SafePointer
    // first.
    popup.showPopupMenu (
        [safeThis = juce::Component::SafePointer<DraggableButton> (this)] (int result)
        {
            if (safeThis != nullptr && safeThis->onPopupResult)
                safeThis->onPopupResult (result);
        });
}

juce::String DraggableButton::getTextFromValue (double value)
{
    // A custom text function supplies the whole text; the suffix is not added to it.
    if (textFromValueFunction)
        return textFromValueFunction (value);

    const auto decimals = getNumDecimalPlacesToDisplay();
    return (decimals >= 1 ? juce::String (value, decimals) : juce::String ((int)value)) + getTextValueSuffix();
}
} // namespace halvane::ptb
