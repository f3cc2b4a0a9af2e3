#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <initializer_list>

/* Value-to-text and text-to-value functions of the instrument's numeric parameters. Each value-to-text
   takes the plain value and a maximum length (unused) and returns the displayed text; each text-to-value
   returns the plain value that the typed text names, and a value's own text typed back gives that value
   again (within the display's rounding). They build strings, so they run on the message thread or a
   host thread, never in the engine's block processing. */
namespace osmira::utils::scaling
{
/** Standard stream formatting: at most six significant digits, no trailing zeros. */
juce::String formatDefault (double value);

/** The leading number of a text (leading spaces skipped; 0 when it starts with no number). */
double leadingNumber (const juce::String& text);

/** A unit a number may be typed with, written in lower case without blanks, and its factor. */
struct Unit
{
    const char* name;
    double factor;
};

/** The leading number of a text times the factor of the unit written after it ("1 kHz" with
    {"khz", 1000} gives 1000); no unit, or one not listed, counts 1. */
double leadingNumberInUnits (const juce::String& text, std::initializer_list<Unit> units);

/** The leading number of a text in hertz ("Hz", "kHz"), milliseconds ("ms", "s") or seconds ("s", "ms"). */
double hertzFromText (const juce::String& text);
double millisecondsFromText (const juce::String& text);
double secondsFromText (const juce::String& text);

/** The position 0..1 where a non-decreasing curve over 0..1 first reaches target (0 at or below the
    curve's start, 1 above its end): the inverse that a curve's own text reads back through. */
float positionOnCurve (const std::function<float (float)>& curve, float target);

/** v rounded half away from zero to four decimals. */
float roundToFourDecimals (float v) noexcept;

juce::String percentStringFromValue (float value, int maximumLength);                // 0.5 -> "50.00%"
float percentValueFromString (const juce::String& text);
juce::String plainPercentStringFromValue (float value, int maximumLength);           // 12.5 -> "12.5%"
juce::String roundedPercentStringFromValue (float value, int maximumLength);         // 0.504 -> "50%"
juce::String sourceMixStringFromValue (float value, int maximumLength);              // 0.25 -> "75.00 / 25.00%"
float sourceMixValueFromString (const juce::String& text);
juce::String panStringFromValue (float value, int maximumLength);                    // -0.5 -> "-50.00% L"
float panValueFromString (const juce::String& text);
juce::String gainDecibelStringFromValue (float gain, int maximumLength);             // 2 -> "+6.02 dB"
float gainDecibelValueFromString (const juce::String& text);
juce::String oscLevelStringFromValue (float value, int maximumLength);
float oscLevelValueFromString (const juce::String& text);
juce::String noiseLevelStringFromValue (float value, int maximumLength);
float noiseLevelValueFromString (const juce::String& text);
juce::String centsStringFromValue (float value, int maximumLength);                  // 0.25 -> "25 cents"
float centsValueFromString (const juce::String& text);
juce::String hertzStringFromValue (float value, int maximumLength);                  // 2.55 -> "2.55 Hz"
float hertzValueFromString (const juce::String& text);
juce::String millisecondsStringFromValue (float value, int maximumLength);           // 3.25 -> "3.3 ms"
juce::String decibelStringFromValue (float value, int maximumLength);                // -6 -> "-6.00 dB"
juce::String secondsStringFromValue (float value, int maximumLength);                // 0.25 -> "0.25 s"
float floatValueFromString (const juce::String& text);
float secondsValueFromString (const juce::String& text);                             // "120 ms" -> 0.12
float millisecondsValueFromString (const juce::String& text);                        // "1 s" -> 1000
juce::String attackTimeStringFromValue (float value, int maximumLength);             // 0.5 -> "117 ms"
float attackTimeValueFromString (const juce::String& text);
juce::String decayTimeStringFromValue (float value, int maximumLength);
float decayTimeValueFromString (const juce::String& text);
juce::String detuneStringFromValue (float value, int maximumLength);                 // 0 -> "Off"
juce::String signedStringFromValue (float value, int maximumLength);                 // 2 -> "+2"
juce::String ratioStringFromValue (float value, int maximumLength);                  // 2.5 -> "2.5:1"
juce::String glideTimeStringFromValue (float value, int maximumLength);              // "5.00 ms", "250 ms"
float glideTimeValueFromString (const juce::String& text);
/** The filter effect's cutoff in Hz at a normalised value: 16 x 1250^(v^0.5625645), 16..20000 Hz. */
float filterFxCutoffHz (float value) noexcept;
juce::String filterFxCutoffStringFromValue (float value, int maximumLength);         // 1 -> "20000 Hz"
float filterFxCutoffValueFromString (const juce::String& text);

/** Envelope time text: ms = v^P x S x 1000, three decimals below 1 ms, else whole milliseconds. */
juce::String envelopeTimeStringFromValue (float value, float maximumSeconds, float power);
float envelopeTimeValueFromString (const juce::String& text, float maximumSeconds, float inversePower);

/** Semitones of the oscillator frequency texts: clamped to -24..24, "+" before positive values. */
juce::String semitoneStringFromValue (int semitones);
int semitoneValueFromString (const juce::String& text);
} // namespace osmira::utils::scaling
