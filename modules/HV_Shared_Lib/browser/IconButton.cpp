#include "IconButton.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"

namespace halvane::ptb
{
IconButton::IconButton (const char* svgData, size_t svgSize, const juce::String& tooltip)
    : halvane::gui::DrawableButton (svgData, svgSize, juce::Colours::white, juce::Colour (0xffcccccc), juce::Colours::black)
{
    // Only the icon shows, as large as the button allows less the framework's edge indent.
    setButtonStyle (juce::DrawableButton::ImageFitted);
    setTooltip (tooltip);
}

void IconButton::updateLookAndFeel()
{
    if (GUI_Base::lookAndFeel != nullptr)
        setColours (juce::Colours::white, juce::Colour (0xffcccccc), GUI_Base::lookAndFeel->getAccentColour());
}
} // namespace halvane::ptb
