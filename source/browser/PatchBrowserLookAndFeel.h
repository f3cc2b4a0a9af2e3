#pragma once

#include "HV_Shared_Lib/browser/LookAndFeel.h"

namespace osmira::lookandfeel
{
/** The product's browser look-and-feel: the maker's one with the product red (the colour of layer A)
    as its accent. Message thread; the owner detaches it from its components before deleting it. */
class PatchBrowser : public halvane::ptb::LookAndFeel
{
public:
    PatchBrowser();

    void initColours() override;
    juce::Colour getAccentColour() const override;
};
} // namespace osmira::lookandfeel
