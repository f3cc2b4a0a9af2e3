#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace osmira::components
{
/** Draws a curve given as heights 0 (bottom) to 1 (top) inside a plot inset 24 pixels on every side: a
    line over a translucent gradient fill, rendered once into a cached image whenever the data or the
    size changes, plus a dot at a horizontal position that can move every tick without redrawing the
    curve. The values are not owned: the caller keeps them alive and calls rebuild after changing them.
    Message thread. */
class LineRenderer : public juce::Component,
                     public juce::ComponentListener,
                     public juce::ValueTree::Listener,
                     public juce::ChangeBroadcaster
{
public:
    static constexpr int inset = 24;
    static constexpr int numPoints = 1024;

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual juce::Colour getLineColour() = 0;
        virtual void drawLinePoint (juce::Graphics& g, LineRenderer& renderer) = 0;
        virtual void drawLineRenderer (juce::Graphics& g, LineRenderer& renderer) = 0;
    };

    class LookAndFeel : public juce::LookAndFeel_V4, public LookAndFeelMethods
    {
    public:
        juce::Colour getLineColour() override;
        void drawLinePoint (juce::Graphics& g, LineRenderer& renderer) override;
        void drawLineRenderer (juce::Graphics& g, LineRenderer& renderer) override;
    };

    LineRenderer();
    ~LineRenderer() override;

    /** 1024 heights; rebuilds at once. */
    void setData (const float* newValues);
    /** The dot's position, 0 to 1 of the plot width; 0 hides it. */
    void setPosition (float newPosition);
    void updatePoint();
    void rebuild();

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    juce::Rectangle<float> getPlotArea() const noexcept { return plotArea; }
    const juce::Path& getLinePath() const noexcept { return linePath; }
    const juce::Path& getFillPath() const noexcept { return fillPath; }
    const juce::ColourGradient& getLineGradient() const noexcept { return lineGradient; }
    const juce::ColourGradient& getFillGradient() const noexcept { return fillGradient; }
    const juce::Image& getImage() const noexcept { return image; }
    float getPosition() const noexcept { return position; }
    juce::Point<float> getPoint() const noexcept { return { pointX, pointY }; }
    bool isPointShown() const noexcept { return std::abs (position) > 1.0e-5f; }

private:
    LookAndFeelMethods* findLookAndFeelMethods();

    juce::Rectangle<float> plotArea;
    juce::Path linePath;
    juce::Path fillPath;
    juce::ColourGradient lineGradient;
    juce::ColourGradient fillGradient;
    juce::Image image;
    float position = 0.0f;
    float pointX = 0.0f;
    float pointY = 0.0f;
    int numValues = -1;
    const float* values = nullptr;
    LookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LineRenderer)
};
} // namespace osmira::components
