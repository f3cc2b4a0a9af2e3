#pragma once

#include "HV_Shared_Lib/gui/DisplayPoll.h"
#include "components/LearnOverlay.h"
#include "components/FilmStrip.h"
#include "helpers/GlobalPosition.h"
#include "helpers/XmodDisplayView.h"
#include "parameters/ActiveLayerManager.h"
#include "xmod/Xlfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace osmira
{
class Parameters;
class ParameterInt;
class XmoddedParameterBase;
} // namespace osmira

namespace osmira::components
{
/** The display and waveform selector of a target's cross-modulation LFO: a scrolling trace of the last
    1024 values the engine produced (pulled from the target's display ring at the window's vertical
    blanks: some 30 times a second while values arrive, it fades or the mouse is over it; a few times a second while
    it is still, to notice new values; never while it is off screen); after about
    half a second without values the trace fades out and a picture of the selected waveform fades in;
    while the mouse is over it, a 2 x 4 grid of waveform buttons selects the waveform, and two arrows
    step through the waveforms, wrapping around. The ring feed is on while the scope shows a target and
    off when it moves on or closes. Message thread; the ring is read without locks. */
class XlfoScope : public juce::Component,
                  public MidiMappableGuiBase,
                  public helpers::GlobalPosition<XlfoScope>,
                  public ActiveLayerManager::LayerListener
{
public:
    static constexpr int numWaveforms = 8;
    static constexpr int traceSize = 1024;
    static constexpr int margin = 24;
    static constexpr int buttonSize = 48;
    static constexpr int idleTicksBeforeFade = 30;

    /** One waveform of the selector: three frames (normal, hovered, selected). */
    class WaveformButton : public juce::Button
    {
    public:
        explicit WaveformButton (const juce::String& imageName);

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;

        /** Shows the layer-B variant (when there is one) or the normal image. */
        void useLayerBImage (bool useB);
        /** 0 normal, 1 hovered, 2 selected. */
        void setState (int newState);

        std::function<void (bool)> onHover;
        int state = -1;
        FilmStrip strip;
        juce::String imageA, imageB, currentImage;
        bool hasImageB = false;
    };

    /** A step arrow at the scope's edge: frame 0 normal, frame 1 lit while the mouse is on it. */
    class ArrowButton : public juce::Button
    {
    public:
        ArrowButton (const juce::String& name, const juce::String& imageName);

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        void useLayerBImage (bool useB);

        int lit = 0;
        FilmStrip strip;
        juce::String imageA, imageB, currentImage;
        bool hasImageB = false;

    private:
        void setLit (int newLit);
    };

    explicit XlfoScope (Parameters& parameters);
    ~XlfoScope() override;

    /** The picture component the scope stands on (the section's background). Where that picture is
        opaque under the whole scope, the scope paints its part of it itself and is opaque, so a moving
        trace repaints nothing beneath it; the pixels stay those of the picture. Null: none. */
    void setBackdrop (const juce::ImageComponent* picture);
    bool paintsBackdrop() const noexcept { return backdropCoversScope; }

    /** Binds the scope to a target parameter (its waveform and amount sub-parameters and its LFO feed). */
    void setAttachment (const juce::String& targetId);
    void setWaveform (int index);
    void stepWaveform (int delta);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    /** One step of the display (a tick of the poll): reads the feed, follows the mouse, fades; true while
        what it shows is still changing (values arrive or scroll out, a fade runs, the selector is open). */
    bool tick();
    void activeLayerChanged (int layer) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** The static picture of a waveform, 1024 values from -1 (bottom) to +1 (top); empty outside 0..7. */
    static const std::array<float, traceSize>* getWaveformPicture (int index);

    // State for the editor's owner and for checks.
    const std::array<float, traceSize>& getTrace() const noexcept { return trace; }
    int getWriteIndex() const noexcept { return writeIndex; }
    const juce::String& getTargetId() const noexcept { return targetId; }
    ParameterInt* getShapeParameter() const noexcept { return shapeParameter; }
    XmoddedParameterBase* getFeedSource() const noexcept { return feed.get(); }
    bool isHovered() const noexcept { return hovered; }
    bool isShowingShape() const noexcept { return showingShape; }
    bool isFadingToShape() const noexcept { return fadingToShape; }
    float getTraceAlpha() const noexcept { return traceAlpha; }
    float getShapeAlpha() const noexcept { return shapeAlpha; }
    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }
    juce::Rectangle<int> getGridBounds() const noexcept { return gridBounds; }
    WaveformButton& getWaveformButton (int index) { return *waveformButtons[(size_t) index]; }
    ArrowButton& getLeftArrow() noexcept { return leftArrow; }
    ArrowButton& getRightArrow() noexcept { return rightArrow; }

protected:
    /** Whether the pointer is over the scope or one of its children; tests replace it. */
    virtual bool isPointerOver() const { return isMouseOver (true); }

private:
    void initialiseWaveformButtons();
    void updateWaveformButtons();
    void updateLayerImages();
    void mirrorToOtherLayer (float normalisedValue);
    int readScopeSamples();
    void handleAmountChange (float amount);
    void updateHoverState();
    void updateMode (bool received);
    void stopCounting();
    void showShapeNow();
    void showTraceNow();
    void updateButtons();
    bool isShapeFullyShown() const;
    juce::Path makePath (const float* values, int startIndex) const;
    juce::Rectangle<int> getTraceArea() const;
    void checkBackdrop();
    void repaintTrace();
    void strokeWithAlpha (juce::Graphics& g, const juce::Path& path, float alpha) const;

    Parameters& parameters;
    helpers::XmodDisplayView feed;
    bool receivedLastTick = true;
    ParameterInt* shapeParameter = nullptr;
    juce::Rectangle<int> plotArea;
    juce::Rectangle<int> gridBounds;
    std::array<float, traceSize> trace {};
    int writeIndex = 0;
    ArrowButton leftArrow;
    ArrowButton rightArrow;
    std::array<std::unique_ptr<WaveformButton>, numWaveforms> waveformButtons;
    juce::Image gridImage;
    bool repaintPending = false;
    bool tracePending = false;                // only the trace changed: its area is repainted
    juce::Rectangle<int> lastTraceArea;
    const juce::ImageComponent* backdrop = nullptr;
    juce::Rectangle<int> backdropArea;   // where the scope was on the picture when it was last checked
    bool backdropCoversScope = false;
    float samplesPerTick = 0.0f;
    int zerosSinceLastValue = traceSize; // the trace is flat once a whole trace of zeros has scrolled in
    bool hovered = false;
    int hoverIndex = -1;
    bool showingShape = false;
    bool idleArmed = false;
    int idleTicks = 0;
    bool fadingToShape = false;
    float traceAlpha = 1.0f;
    float shapeAlpha = 0.0f;
    bool amountIsZero = true;
    bool samplesReceived = false;
    juce::String targetId;
    std::unique_ptr<juce::ParameterAttachment> shapeAttachment;
    std::unique_ptr<juce::ParameterAttachment> amountAttachment;
    int activeLayer = 1;
    halvane::gui::DisplayPoll displayPoll { *this, [this] { return tick(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XlfoScope)
};
} // namespace osmira::components
