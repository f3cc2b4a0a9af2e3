#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::gui
{
/** The editor's top layer: a transparent component the size of the whole panel holding the header
    strip at the top and the footer strip at the bottom. It casts a soft shadow from the header onto
    the panels below and lets every click outside the two strips fall through. Message thread. */
template <typename Header, typename Footer> class PluginFrameComponent : public juce::Component
{
public:
    /** Header and footer are built on the same arguments. */
    template <typename... Args> explicit PluginFrameComponent (Args&... args) : header (args...), footer (args...)
    {
        addAndMakeVisible (header);
        addAndMakeVisible (footer);
    }

    bool hitTest (int x, int y) override { return header.getBounds().contains (x, y) || footer.getBounds().contains (x, y); }

    void paint (juce::Graphics& g) override
    {
        if (shadowImage.isValid() && !g.getClipBounds().isEmpty())
            g.drawImage (shadowImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    void resized() override
    {
        const auto w = getWidth(), h = getHeight();
        header.setBounds (0, 0, w, juce::jmin (h, getHeaderHeight()));
        const auto f = juce::jmin (h, getFooterHeight());
        footer.setBounds (0, h - f, w, f);

        if (isVisible() && w > 0 && h > 0)
        {
            shadowImage = juce::Image (juce::Image::ARGB, w, h, true);
            juce::Graphics g (shadowImage);
            juce::DropShadow (shadowColour, shadowRadius, {})
                .drawForRectangle (g, {-10, 0, header.getWidth() + 20, header.getHeight()});
        }
    }

    virtual int getHeaderHeight() const { return 73; }
    virtual int getFooterHeight() const { return 40; }

    Header header;
    Footer footer;

protected:
    int shadowRadius = 35;
    juce::Colour shadowColour{juce::Colours::black};
    juce::Image shadowImage;
};
} // namespace halvane::gui
