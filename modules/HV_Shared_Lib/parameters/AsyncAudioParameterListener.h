#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace halvane
{
/** Follows one parameter and hands its plain value to a function on the message thread, wherever the
    change was made. Changes made on the message thread are delivered at once, each one; changes from
    other threads are coalesced into one posted update carrying the latest value. While the followed
    parameter is locked its changes are ignored.

    The delivered value is the parameter's own snapped value (int and bool parameters deliver the whole
    number the parameter holds), so a control never shows a value the parameter did not take.
*/
class AsyncAudioParameterListener : public juce::AudioProcessorParameter::Listener,
                                    private juce::AsyncUpdater
{
public:
    AsyncAudioParameterListener() = default;
    ~AsyncAudioParameterListener() override;

    /** Follows `parameter` and calls `callback` with its plain value; the callback runs once at once,
        on the calling thread. Message thread: the callback is set before the parameter is followed, so
        no notification ever sees it half-written. */
    void attachToParameter (juce::RangedAudioParameter* parameter, std::function<void (float)> callback);

    /** Follows another parameter with the same callback, which hears of its value through triggerUpdate.
        Message thread. */
    void setParameter (juce::RangedAudioParameter* parameter);

    /** Stops following the parameter; nothing is announced. Message thread. */
    void detach();

    /** Replaces the callback and calls it at once with the stored value. Message thread. */
    void setCallback (std::function<void (float)> callback);

    /** Delivers the stored value now (message thread) or through one posted update (any other thread). */
    void triggerUpdate();

    /** The last plain value stored. Any thread. */
    float getValue() const noexcept { return value.load(); }

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter.load(); }

    /** The parameter's notification, on whatever thread changed it. */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

protected:
    /** Stores the plain value of a normalised value, snapped as the parameter snaps it. Any thread. */
    virtual void storeValue (float normalisedValue);

private:
    void handleAsyncUpdate() override;
    void setParameterWithoutUpdate (juce::RangedAudioParameter* newParameter);
    bool isParameterLocked() const noexcept;

    std::function<void (float)> callback;
    std::atomic<juce::RangedAudioParameter*> parameter { nullptr }; // read by notifications on any thread
    std::atomic<float> value { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncAudioParameterListener)
};
} // namespace halvane
