/*
 * Keeps a slider and a parameter in step. Parameter changes arrive through the parameter
 * attachment and move the slider in setValue; slider changes arrive through the listener methods
 * and leave as gestures. The flags `connected`, `forwardsUserEditsOnly`, `ignoreCallbacks` and
 * `dragging` decide what passes in each direction. The slider works in plain values, while the
 * parameter itself stores normalised ones, so most steps convert between the two.
 */
#include "HV_Shared_Lib/gui/SliderAttachment.h"

#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"

#include <cmath>

namespace halvane::gui
{
SliderAttachment::SliderAttachment (juce::RangedAudioParameter* boundParameter, juce::Slider& boundSlider,
                                    juce::UndoManager* undo, bool useDefaultValue, bool isConnected)
    : connected (isConnected), slider (boundSlider), attachment (
                                                         *boundParameter, [this] (float value) { setValue (value); }, undo),
      parameter (boundParameter), undoManager (undo)
{
    auto& param = *parameter;
    slider.setName (param.paramID);

    slider.setNormalisableRange (makeSliderRange (param));
    const auto range = param.getNormalisableRange();

    // These functions and the range's snapping hold a reference to the parameter and stay on the
    // slider after the attachment has gone, so the parameter must outlive their use.
    slider.valueFromTextFunction = [&param] (const juce::String& text)
    { return (double) param.convertFrom0to1 (param.getValueForText (text)); };
    slider.textFromValueFunction = [&param] (double value) { return param.getText (param.convertTo0to1 ((float) value), 0); };

    const auto defaultValue = (double) range.convertFrom0to1 (param.getDefaultValue());
    slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys());

    if (connected)
        slider.setValue (useDefaultValue ? defaultValue : (double) param.convertFrom0to1 (param.getValue()),
                         juce::dontSendNotification);

    // Registered last, so the range and value set above do not come back as edits.
    slider.addListener (this);
}

juce::NormalisableRange<double> SliderAttachment::makeSliderRange (const juce::RangedAudioParameter& param)
{
    auto range = param.getNormalisableRange();
    // Each function owns a copy of the range and is mutable because it writes the slider's current
    // ends into that copy before converting.
    auto from0To1 = [range] (double start, double end, double normalised) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertFrom0to1 ((float) normalised);
    };
    auto to0To1 = [range] (double start, double end, double plain) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertTo0to1 ((float) plain);
    };
    auto snap = [range, &param] (double start, double end, double plain) mutable
    {
        if (! std::isfinite (plain))
            plain = (double) param.convertFrom0to1 (param.getValue());

        range.start = (float) start;
        range.end = (float) end;
        const auto snapped = (double) range.snapToLegalValue ((float) plain);
        // The start of the range is the last resort when even the snapped value is not finite.
        return std::isfinite (snapped) ? snapped : start;
    };

    juce::NormalisableRange<double> sliderRange { (double) range.start, (double) range.end, std::move (from0To1), std::move (to0To1),
                                                  std::move (snap) };
    // The constructor that takes functions has no arguments for these three, so they are copied
    // separately.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    return sliderRange;
}

SliderAttachment::~SliderAttachment()
{
    slider.removeListener (this);
}

void SliderAttachment::setValue (float newValue)
{
    if (!connected || forwardsUserEditsOnly || getParameterFlag())
        return;

    // A listener may be told a NaN (a host's setValueNotifyingHost passes on what it was given).
    const auto shown = std::isfinite (newValue) ? newValue : parameter->convertFrom0to1 (parameter->getValue());

    // While this flag is set sliderValueChanged returns at once, so a change made in this scope is
    // not forwarded.
    const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
    slider.setValue (shown, juce::dontSendNotification);
}

bool SliderAttachment::getParameterFlag()
{
    const auto* flags = dynamic_cast<const ProcessorParameterBase*> (parameter);
    return flags != nullptr && flags->isLocked();
}

void SliderAttachment::sendInitialUpdate()
{
    if (!connected || forwardsUserEditsOnly)
        return;

    // Clamping keeps the conversion inside the range: a stored 1.2 shows as the range's end. The
    // lock is not consulted here, so a locked parameter's value is shown too.
    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->getValue());
    const auto& range = parameter->getNormalisableRange();
    slider.setValue (range.snapToLegalValue (range.convertFrom0to1 (normalised)), juce::sendNotificationAsync);
}

void SliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (!connected || ignoreCallbacks || (forwardsUserEditsOnly && !dragging) || ! std::isfinite (slider.getValue()))
        return;

    // A drag already has its gesture open from sliderDragStarted; any other change has to open and
    // close its own.
    if (dragging)
        attachment.setValueAsPartOfGesture ((float) slider.getValue());
    else
        attachment.setValueAsCompleteGesture ((float) slider.getValue());
}

void SliderAttachment::sliderDragStarted (juce::Slider*)
{
    // A disconnected attachment in normal mode still opens a gesture, so one is open if
    // `connected` is switched on in mid-drag.
    if (!connected && forwardsUserEditsOnly)
        return;
    attachment.beginGesture();
    dragging = true;
}

void SliderAttachment::sliderDragEnded (juce::Slider*)
{
    // Tests `dragging` rather than `connected`, which may flip during the drag, so that an opened
    // gesture is still closed.
    if (!dragging)
        return;
    attachment.endGesture();
    dragging = false;
}
} // namespace halvane::gui
