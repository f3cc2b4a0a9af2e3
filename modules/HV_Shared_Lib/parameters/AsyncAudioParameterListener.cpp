/*
 * Carries a parameter's value from whichever thread changed it to a callback. A notification goes
 * through parameterValueChanged to storeValue, which leaves a snapped plain value in the atomic
 * `value`; triggerUpdate then leads to handleAsyncUpdate, directly or through the message queue.
 * The callback is given what the atomic holds at that moment, so a late update delivers the newest
 * value.
 */
#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"

#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"

namespace halvane
{
AsyncAudioParameterListener::~AsyncAudioParameterListener()
{
    // Detaching comes before the cancel, because a listener still registered could post another
    // update afterwards.
    detach();
    callback = nullptr;
    cancelPendingUpdate();
}

void AsyncAudioParameterListener::detach()
{
    // The exchange clears the pointer as it fetches it, so a second detach() finds null and does
    // nothing.
    if (auto* old = parameter.exchange (nullptr))
        old->removeListener (this);
}

void AsyncAudioParameterListener::attachToParameter (juce::RangedAudioParameter* newParameter,
                                                      std::function<void (float)> newCallback)
{
    detach();
    // An update still posted for the previous parameter would otherwise reach the new callback as
    // an extra call.
    cancelPendingUpdate();
    jassert (newCallback != nullptr);
    callback = std::move (newCallback);
    setParameterWithoutUpdate (newParameter);
    handleAsyncUpdate();
}

void AsyncAudioParameterListener::setParameter (juce::RangedAudioParameter* newParameter)
{
    setParameterWithoutUpdate (newParameter);
    triggerUpdate();
}

void AsyncAudioParameterListener::setParameterWithoutUpdate (juce::RangedAudioParameter* newParameter)
{
    detach();

    // With null, `value` keeps its last content, which setParameter still delivers.
    if (newParameter == nullptr)
        return;

    parameter.store (newParameter);
    newParameter->addListener (this);
    // storeValue converts through `parameter`, so the pointer must be set by now. A locked
    // parameter's value is read here too, since the lock is tested in parameterValueChanged.
    storeValue (newParameter->getValue());
}

void AsyncAudioParameterListener::setCallback (std::function<void (float)> newCallback)
{
    jassert (newCallback != nullptr);
    callback = std::move (newCallback);

    if (callback != nullptr)
        callback (value.load());
}

bool AsyncAudioParameterListener::isParameterLocked() const noexcept
{
    // The cast gives null for no parameter and for classes without the flags; both count as
    // unlocked.
    auto* maker = dynamic_cast<const ProcessorParameterBase*> (parameter.load());
    return maker != nullptr && maker->isLocked();
}

void AsyncAudioParameterListener::parameterValueChanged (int, float newValue)
{
    if (isParameterLocked())
        return;

    storeValue (newValue);
    triggerUpdate();
}

void AsyncAudioParameterListener::parameterGestureChanged (int, bool) {}

void AsyncAudioParameterListener::storeValue (float normalisedValue)
{
    auto* followed = parameter.load();

    if (followed == nullptr)
        return;

    // With a linear range of 0 to 10 and interval 1, a normalised 0.26 becomes 2.6 and is stored
    // as 3.
    const auto& range = followed->getNormalisableRange();
    const auto clamped = juce::jlimit (0.0f, 1.0f, normalisedValue);
    float plain;

    // The same rounding the parameter applies when it stores the value: a switch is on from one half,
    // stepped ranges snap with the range's own rule.
    if (followed->isBoolean())
        plain = clamped >= 0.5f ? range.end : range.start;
    else
        plain = range.snapToLegalValue (range.convertFrom0to1 (clamped));

    value.exchange (plain);
}

void AsyncAudioParameterListener::triggerUpdate()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void AsyncAudioParameterListener::handleAsyncUpdate()
{
    if (callback != nullptr)
        callback (value.load());
}
} // namespace halvane
