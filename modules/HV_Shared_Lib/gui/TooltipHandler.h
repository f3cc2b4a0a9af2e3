#pragma once

#include "HV_Shared_Lib/gui/TooltipClient.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace halvane::gui
{
/** Shows the one value tip of a panel: it follows presses and drags on the panel's clients, hides a
    while after the release, and takes typed values. It can also follow parameter changes: those
    reported off the message thread, from any number of threads, only raise a per-parameter flag that
    a 123 ms timer collects on the message thread (lock-free, allocation-free, never blocking).
    Everything else runs on the message thread. */
class TooltipHandler : public juce::MouseListener,
                       private juce::Timer,
                       public juce::AudioProcessorValueTreeState::Listener,
                       public ptb::PatchManager::Listener,
                       public juce::ValueTree::Listener,
                       public TooltipClient::Listener
{
public:
    /** The tip: a child of the panel holding the editable value label. */
    class Tip : public juce::Component, public juce::ComponentListener
    {
    public:
        /** What the look-and-feel in force for the tip implements to draw it. */
        struct LookAndFeelMethods
        {
            virtual ~LookAndFeelMethods() = default;
            virtual void drawTipBackground (juce::Graphics&, juce::Rectangle<float> area) = 0;
            virtual int getTipHeight() = 0;
        };

        Tip();

        void lookAndFeelChanged() override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

        /** The look-and-feel's tip height (46 when it does not draw tips). */
        int getTipHeight();

        juce::Label label;

    private:
        LookAndFeelMethods* getMethods();
    };

    /** `panel` and `state` are not owned and outlive the handler. With `followParameterChanges`
        false the tips follow the mouse and typed values only: no parameter listener is ever added. */
    TooltipHandler (juce::Component* panel, juce::AudioProcessorValueTreeState* state, bool followParameterChanges = true);
    ~TooltipHandler() override;

    /** Registers every client found under the panel. */
    void registerAllClients();

    /** Calls `callback` for every descendant of `component` that is a client, depth first. */
    static void forEachClient (juce::Component* component, const std::function<void (TooltipClient*)>& callback);

    /** Files a live client under its parameter id (or its clientId). */
    void addClient (TooltipClient* client);

    void addParameterListeners();
    void removeParameterListeners();

    void setTimeout (int milliseconds) { timeout = milliseconds; }
    int getTimeout() const noexcept { return timeout; }

    virtual void showTip (TooltipClient* client);
    virtual void hideTip();

    /** Commits typed text to the current client (the tip label's commit runs this). */
    void applyTypedText();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Any thread. */
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    void patchLoadStarted (juce::ValueTree& patch, const juce::String& path) override;
    void patchLoadFinished() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
    void tooltipClientRemoved (TooltipClient* client) override;

    Tip& getTip() noexcept { return tip; }
    TooltipClient* getCurrentClient() const noexcept { return currentClient.load(); }

    /** Message thread: runs the parameter changes collected from other threads now (the 123 ms timer does this). */
    void drainPendingChanges();

    static constexpr int cooldownMs = 200;
    static constexpr int drainIntervalMs = 123;
    static constexpr int defaultTimeoutMs = 2000;

protected:
    /** Whether a client's control is on screen (a parameter change refreshes only those). */
    virtual bool isClientShowing (TooltipClient* client) { return client->getOwner()->isShowing(); }

private:
    /** A timer that runs a function (the hide timer is the handler's own). */
    struct CallbackTimer : public juce::Timer
    {
        std::function<void()> callback;
        void timerCallback() override { callback(); }
    };

    void timerCallback() override;
    void handleParameterChange (const juce::String& parameterId);
    void startHideTimer() { startTimer (timeout); }
    TooltipClient* findLiveClient (const juce::MouseEvent&) const;
    void handlePress (const juce::MouseEvent&);

    juce::Component* panel;
    juce::AudioProcessorValueTreeState* state;
    std::atomic<TooltipClient*> currentClient{nullptr};
    std::map<juce::String, std::vector<TooltipClient*>> clients;
    Tip tip;
    CallbackTimer cooldownTimer;
    CallbackTimer drainTimer;

    // Parameters followed, fixed at construction: the index of each id and one changed-flag per id,
    // raised by any thread and cleared by the drain.
    std::vector<juce::String> parameterIds;
    std::unordered_map<juce::String, size_t> parameterIndex;
    std::unique_ptr<std::atomic<bool>[]> pendingChanges;

    std::atomic<bool> clickActive{false};
    std::atomic<bool> recentlyShown{false};
    std::atomic<bool> patchLoading{false};
    int minimumWidth = 45;
    int timeout = defaultTimeoutMs;
    juce::ComponentBoundsConstrainer constrainer;

    JUCE_DECLARE_NON_COPYABLE (TooltipHandler)
};
} // namespace halvane::gui
