#pragma once

#include "HV_Shared_Lib/gui/DisplayPoll.h"
#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "components/LineRenderer.h"
#include "dsp/DawSyncHandler.h"
#include "helpers/LayeredParameter.h"
#include "helpers/XmodDisplayView.h"
#include "xmod/XadsrEnvelope.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

namespace osmira
{
class XmoddedParameterBase;
}

namespace osmira::components
{
/** The graphical editor of a target parameter's cross-modulation envelope: attack, decay and release
    drawn as one curve (a third of the plot per stage at full length), three corner points that set the
    attack, decay and release times and the sustain level, three diamond handles that bend the curves,
    and a dot that follows the playing envelope, read from the target's display ring at the window's
    vertical blanks (some 30 times a second while the envelope plays, a few times a second while it rests, never off
    screen; the ring is on while the editor shows the target, off when it moves on or closes). Each drag writes its
    sub-parameter as one undoable gesture, mirrored into the other layer while offset editing. A drag
    over a span of zero pixels changes nothing, so no parameter ever receives NaN. The panel also uses
    it to switch its time sliders between free and tempo-synced ranges. Message thread. */
class XadsrEditor : public juce::Component,
                    public dsp::DawSyncHandler::Listener,
                    public helpers::LayeredParameter
{
public:
    static constexpr int inset = 24;
    static constexpr int pointsPerStage = 341;
    static constexpr int feedSize = xmod::XadsrEnvelope::Ring::capacity;

    /** One draggable point (40 x 40, hit only in its centred 16 x 16 square). */
    class ControlPoint : public juce::Component
    {
    public:
        static constexpr int size = 40;
        static constexpr int dotSize = 16;

        ControlPoint();

        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }
        void mouseUp (const juce::MouseEvent&) override { repaint(); }
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        bool hitTest (int x, int y) override;
        void paint (juce::Graphics& g) override;

        std::function<void (const juce::MouseEvent&)> onDrag;
        juce::UndoManager* undoManager = nullptr;
        ControlPoint* previous = nullptr;
        ControlPoint* next = nullptr;
        juce::Colour pointColour { 0xfff73a3a };
        bool vertical = false;
        bool diamond = false;
        float dragStartValue = 0.0f;
        float* value = nullptr;
        std::function<void (float)> onValueChange;

    private:
        juce::Point<int> downPosition;
    };

    enum PointIndex
    {
        startPoint,
        attackCurveHandle,
        attackPoint,
        decayCurveHandle,
        decayPoint,
        releaseCurveHandle,
        releasePoint,
        numPoints
    };

    XadsrEditor (Parameters& parameters, dsp::DawSyncHandler& dawSync);
    ~XadsrEditor() override;

    void resized() override;
    /** One step of the display (a tick of the poll): new tempo, the playhead from the ring; true when
        either changed something. */
    bool tick();
    /** Audio thread: only notes the change; the next tick brings the times up to date. */
    void tempoChanged (double bpm) override;
    void updateAttachment() override;

    /** Switches a time slider between the free range and the synced steps; with convert, a changed mode
        moves the slider to the nearest equivalent time. */
    void updateTimeSlider (juce::Slider& slider, bool synced, bool convert);

    /** Seconds of a stage value in the current mode. */
    float timeOfStageValue (float x) const;
    /** Moves the dot for an elapsed envelope time in seconds (sustain time not counted). */
    void setPlayhead (float seconds);

    /** The envelope's shaping of a level x in a stage (2 attack, 3 decay, 5 release). */
    static float curveValue (float x, float k, int stageType, float sustain);

    LineRenderer& getRenderer() noexcept { return renderer; }
    const std::array<float, LineRenderer::numPoints>& getShape() const noexcept { return shape; }
    ControlPoint& getPoint (int index) noexcept { return points[(size_t) index]; }
    juce::Rectangle<int> getPlotArea() const noexcept;
    XmoddedParameterBase* getFeedSource() const noexcept { return feed.get(); }
    bool isSynced() const noexcept { return synced; }
    float getSustain() const noexcept { return sustain; }
    float getAttackValue() const noexcept { return attackValue; }
    float getAttackTime() const noexcept { return attackTime; }
    float getDecayTime() const noexcept { return decayTime; }
    float getDelayTime() const noexcept { return delayTime; }
    float getReleaseTime() const noexcept { return releaseTime; }

private:

    enum ListenerIndex
    {
        delayListener,
        attackListener,
        decayListener,
        sustainListener,
        releaseListener,
        attackCurveListener,
        decayCurveListener,
        releaseCurveListener,
        syncListener,
        numListeners
    };

    void updateShape();
    void updateColour();
    void redeliverTimes();
    void writeThrough (ListenerIndex listener, float plainValue);
    void mirrorToOtherLayer (int subParameterIndex, float plainValue);
    void dragValue (ListenerIndex listener, int subParameterIndex, float v);
    float snapStageValue (float v) const;
    float syncedSeconds (float x, double bpm) const;

    dsp::DawSyncHandler& dawSync;
    LineRenderer renderer;
    std::array<float, LineRenderer::numPoints> shape {};
    helpers::XmodDisplayView feed;
    float delayValue = 0.0f, attackValue = 0.0f, decayValue = 0.0f, releaseValue = 0.0f;
    float delayTime = 0.0f, attackTime = 0.0f, decayTime = 0.0f;
    float sustain = 0.0f;
    float releaseTime = 0.0f;
    float attackCurve = 0.0f, decayCurve = 0.0f, releaseCurve = 0.0f;
    std::array<halvane::AsyncAudioParameterListener, numListeners> listeners;
    bool synced = false;
    juce::NormalisableRange<float> displayRange { 0.0f, 1.0f };
    int numSyncDivisions;
    std::array<ControlPoint, numPoints> points;
    juce::Colour colour { 0xfff73a3a };
    std::array<float, feedSize> feedBuffer {};
    std::atomic<bool> tempoPending { false };
    double appliedTempo = dsp::DawSyncHandler::defaultTempo;

    halvane::gui::DisplayPoll displayPoll { *this, [this] { return tick(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XadsrEditor)
};
} // namespace osmira::components
