#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::ptb
{
/** The white divider at the right edge of an area (the save dialog's tag lists, the directory
    list): a 2 px line that lets every mouse click through. Message thread. */
class WhiteBorder : public juce::Component
{
public:
    WhiteBorder();

    void paint (juce::Graphics& g) override;
};
} // namespace halvane::ptb
