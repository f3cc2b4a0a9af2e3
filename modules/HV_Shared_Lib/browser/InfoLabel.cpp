/*
 * Measures a label's text at the browser scale and passes that width to the look-and-feel as the
 * upper limit of the bar it paints. Hover events go to the base label first, and on to the owner's
 * callbacks while mouseCallbacksEnabled is set.
 */
#include "InfoLabel.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"

namespace halvane::ptb
{
float InfoLabel::getTextWidth() const
{
    // Without a look-and-feel the width stays unscaled.
    const auto scale = GUI_Base::lookAndFeel != nullptr ? GUI_Base::lookAndFeel->scale : 1.0f;
    return getFont().getStringWidthFloat (getText()) * scale;
}

float InfoLabel::getRequiredWidth() const
{
    if (getText().isEmpty() || GUI_Base::lookAndFeel == nullptr)
        return 0.0f;

    return getTextWidth() + GUI_Base::lookAndFeel->getInfoLabelPadding();
}

void InfoLabel::mouseEnter (const juce::MouseEvent& event)
{
    juce::Label::mouseEnter (event);

    if (mouseCallbacksEnabled && onMouseEnter)
        onMouseEnter();
}

void InfoLabel::mouseExit (const juce::MouseEvent& event)
{
    juce::Label::mouseExit (event);

    if (mouseCallbacksEnabled && onMouseExit)
        onMouseExit();
}

void InfoLabel::paint (juce::Graphics& g)
{
    if (GUI_Base::lookAndFeel != nullptr)
        GUI_Base::lookAndFeel->drawInfoLabel (g, *this, getRequiredWidth(), textInLowerPart, barOnly);
    else
        juce::Label::paint (g);
}
} // namespace halvane::ptb
