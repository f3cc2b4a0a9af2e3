#pragma once

#include "HV_Shared_Lib/browser/GUI_Base.h"

#include <functional>

namespace halvane::ptb
{
/** A value or tag of the metadata display, painted by the browser look-and-feel as text on a bar
    as wide as the text. Message thread. */
class InfoLabel : public GUI_Base, public juce::Label
{
public:
    InfoLabel() : juce::Label ({}, {}) {}

    /** The text's width in the label's font, times the browser scale. */
    float getTextWidth() const;
    /** 0 for an empty text or without a look-and-feel, else the text width plus the padding. */
    float getRequiredWidth() const;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;
    bool mouseCallbacksEnabled = false;
    bool textInLowerPart = false;
    bool barOnly = false;
};
} // namespace halvane::ptb
