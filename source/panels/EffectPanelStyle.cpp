#include "panels/EffectPanelStyle.h"

#include "lookandfeel/Fonts.h"

namespace osmira::panels
{
void EffectPanelStyle::styleGroupLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (lookandfeel::makeSmallCaptionFont());
    label.setColour (juce::Label::textColourId, juce::Colour (0xfff73a3a));
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
}
} // namespace osmira::panels
