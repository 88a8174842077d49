/*
 * Formats voice-knob values as text and reads typed frequencies and times back. Three helpers do
 * the work: fixed decimals, whole-number rounding, and a leading-number reader that turns
 * non-finite results into 0. The readers trim the text first, take the leading number, then scale
 * it by a unit found anywhere in the text.
 */
#include "editor/KVVoiceTexts.h"
#include "editor/KVKnobScales.h"

#include <cmath>

namespace
{
juce::String fixed (double value, int decimals)
{
    return juce::String (value, decimals);
}

juce::String rounded (double value)
{
    return juce::String (juce::roundToInt (value));
}

// getDoubleValue also reads "nan" and "inf"; neither is a value a knob can take, so
// they count as no number at all, and the slider brings the 0 into its range.
double leadingNumber (const juce::String& trimmedText)
{
    const auto value = trimmedText.getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}
} // namespace

namespace KVVoiceTexts
{
juce::String percent (double value)
{
    return rounded (value * 100.0) + "%";
}

juce::String twoDecimals (double value)
{
    return fixed (value, 2);
}

juce::String drive (double value)
{
    return fixed (value, 2) + "x";
}

juce::String signedPercent (double value)
{
    const auto percentage = juce::roundToInt (value * 100.0);
    return (percentage > 0 ? "+" : "") + juce::String (percentage) + "%";
}

juce::String frequency (double hz)
{
    if (hz < 1000.0)
        return rounded (hz) + " Hz";

    // Reached only from 1 kHz up: two decimals below 10 kHz, one from there, so 12345 Hz shows
    // "12.3 kHz".
    return fixed (hz / 1000.0, hz < 10000.0 ? 2 : 1) + " kHz";
}

juce::String decayTime (double seconds)
{
    if (seconds >= 1.0)
        return fixed (seconds, 2) + " s";

    const auto ms = seconds * 1000.0;
    // Under 10 ms one decimal survives, so 0.0042 s shows "4.2 ms"; longer times are whole
    // milliseconds.
    return (ms < 10.0 ? fixed (ms, 1) : rounded (ms)) + " ms";
}

juce::String pitchEgDecayTime (double knobPosition)
{
    return decayTime (KVKnobScales::secondsFromKnobPosition (knobPosition));
}

juce::String attackTime (double seconds)
{
    if (seconds >= 1.0)
        return fixed (seconds, 2) + " s";

    // Two decimals below 10 ms, one above, so 0.25 s shows "250.0 ms".
    return fixed (seconds * 1000.0, seconds < 0.01 ? 2 : 1) + " ms";
}

juce::String blend (double value)
{
    if (value <= 0.005)
        return "VCA";
    if (value >= 0.995)
        return "LPG";
    return rounded (value * 100.0) + "% LPG";
}

juce::String onOff (double value)
{
    return value >= 0.5 ? "ON" : "OFF";
}

double readFrequency (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto hz = leadingNumber (trimmed);
    // Any "k", including the one in "kHz", multiplies by a thousand.
    return trimmed.containsIgnoreCase ("k") ? hz * 1000.0 : hz;
}

double readTime (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto seconds = leadingNumber (trimmed);
    // Any other suffix, such as "s" or "sec", or none at all, leaves the number in seconds.
    return trimmed.containsIgnoreCase ("ms") ? seconds / 1000.0 : seconds;
}
} // namespace KVVoiceTexts
