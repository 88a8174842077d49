/*
 * Turns knob values into display text, each kind with its own rounding and unit thresholds, and
 * reads typed text with units back into values. The readers trim the text, take its leading number
 * and scale it by a unit found anywhere in it. The static_assert keeps the division names exactly
 * as many as syncDivisionBeats has entries.
 */
#include "editor/KVValueTexts.h"
#include "editor/KVKnobScales.h"
#include "engine/KVSampleHold.h"

#include <cmath>

namespace KVValueTexts
{
namespace
{
juce::String withSign (int value, bool plusForZero)
{
    // plusForZero is what lets patchAmount show "+0%" while signedPercent shows "0%".
    return (value > 0 || (plusForZero && value == 0) ? "+" : "") + juce::String (value);
}

juce::String fixed (double value, int decimals)
{
    return juce::String (value, decimals);
}

const char* const syncDivisionNames[] = {"4 BAR", "2 BAR", "1 BAR", "3/4",  "1/2",   "1/4",
                                         "1/4T",  "1/8",   "1/8T",  "1/16", "1/16T", "1/32"};
static_assert (std::size (syncDivisionNames) == syncDivisionBeats.size());
} // namespace

juce::String percent (double value)
{
    return juce::String (juce::roundToInt (value * 100.0)) + "%";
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
    return withSign (juce::roundToInt (value * 100.0), false) + "%";
}

juce::String frequency (double hertz)
{
    if (hertz >= 1000.0)
        return fixed (hertz / 1000.0, hertz < 10000.0 ? 2 : 1) + " kHz";
    return juce::String (juce::roundToInt (hertz)) + " Hz";
}

juce::String decayTime (double seconds)
{
    if (seconds >= 1.0)
        return fixed (seconds, 2) + " s";

    const auto milliseconds = 1000.0 * seconds;
    // Below 10 ms one decimal keeps short decays apart, so 0.0042 s shows "4.2 ms"; from 10 ms on
    // they are whole milliseconds.
    return (milliseconds < 10.0 ? fixed (milliseconds, 1) : juce::String (juce::roundToInt (milliseconds))) + " ms";
}

juce::String attackTime (double seconds)
{
    if (seconds < 0.01)
        return fixed (1000.0 * seconds, 2) + " ms";
    if (seconds < 1.0)
        return fixed (1000.0 * seconds, 1) + " ms";
    return fixed (seconds, 2) + " s";
}

juce::String pitchEgDecay (double knobPosition)
{
    return decayTime (KVKnobScales::secondsFromKnobPosition (knobPosition));
}

juce::String blend (double value)
{
    // Values within half a percent of either end show the bare mode name instead of a percentage.
    if (value <= 0.005)
        return "VCA";
    if (value >= 0.995)
        return "LPG";
    return juce::String (juce::roundToInt (value * 100.0)) + "% LPG";
}

juce::String onOff (double value)
{
    return value >= 0.5 ? "ON" : "OFF";
}

juce::String pitchStep (double value)
{
    // Clamping to -1..1 before scaling keeps the result within ±60 semitones, one semitone per
    // sixtieth.
    const auto semitones = juce::jlimit (-60, 60, juce::roundToInt (juce::jlimit (-1.0, 1.0, value) * 60.0));
    return withSign (semitones, false) + " st";
}

juce::String velocityStep (double value)
{
    return juce::String (juce::roundToInt (value));
}

juce::String patchAmount (double value)
{
    return withSign (juce::roundToInt (value * 100.0), true) + "%";
}

juce::String sampleHoldRate (double value, bool synced)
{
    if (synced)
        return syncDivisionNames[getSyncDivisionIndex ((float)value)];

    // Exponential, from 0.02 Hz at 0 to 20 Hz at 1: at 0.5 it is 0.02 × √1000 ≈ 0.632, shown as
    // "0.63 Hz".
    const auto hertz = 0.02 * std::pow (1000.0, juce::jlimit (0.0, 1.0, value));
    return fixed (hertz, hertz < 1.0 ? 2 : 1) + " Hz";
}

double frequencyFromText (const juce::String& text)
{
    const auto trimmed = text.trim();
    return trimmed.getDoubleValue() * (trimmed.containsIgnoreCase ("k") ? 1000.0 : 1.0);
}

double secondsFromText (const juce::String& text)
{
    const auto trimmed = text.trim();
    return trimmed.getDoubleValue() / (trimmed.containsIgnoreCase ("ms") ? 1000.0 : 1.0);
}

double patchAmountFromText (const juce::String& text)
{
    // Everything but digits, signs and the point is dropped, so "25 percent" reads as 25. That
    // becomes 0.25 and is clamped to -1..1.
    return juce::jlimit (-1.0, 1.0, text.retainCharacters ("-+0123456789.").getDoubleValue() / 100.0);
}
} // namespace KVValueTexts
