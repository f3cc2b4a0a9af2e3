#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::ptb
{
/** A caption of the metadata display: the label's text with a line under its first four fifths.
    Message thread. */
class UnderlinedLabel : public juce::Label
{
public:
    UnderlinedLabel() : juce::Label ({}, {}) {}

    void paint (juce::Graphics& g) override;
};
} // namespace halvane::ptb
