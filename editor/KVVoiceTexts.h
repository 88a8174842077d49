#pragma once

#include <juce_core/juce_core.h>

// How the voice knobs show their values and read what the user types, as plain
// functions of a value or a text, so they can be checked without a window. The knobs
// install them as their text and reading functions. Values are the knobs' own: a level
// 0..1, a frequency in Hz, a time in seconds, a pitch-envelope decay knob's position.
namespace KVVoiceTexts
{
// The VCA decay knob's caption; the patch bay names the destination after it.
inline constexpr const char* vcaDecayCaption = "DECAY / RING";

juce::String percent (double value);                 // 0.58 -> "58%"
juce::String twoDecimals (double value);             // 0.5 -> "0.50"
juce::String drive (double value);                   // 1.55 -> "1.55x"
juce::String signedPercent (double value);           // 0.35 -> "+35%", -0.2 -> "-20%"
juce::String frequency (double hz);                  // 440 -> "440 Hz", 1000 -> "1.00 kHz", 18000 -> "18.0 kHz"
juce::String decayTime (double seconds);             // 0.005 -> "5.0 ms", 0.18 -> "180 ms", 1.25 -> "1.25 s"
juce::String pitchEgDecayTime (double knobPosition); // the decay time at that position of the knob's scale
juce::String attackTime (double seconds);            // 0.0005 -> "0.50 ms", 0.015 -> "15.0 ms", 2.5 -> "2.50 s"
juce::String blend (double value);                   // "VCA", "40% LPG", "LPG"
juce::String onOff (double value);                   // "ON" from 0.5 up, else "OFF"

// The leading number of the trimmed text, in thousands when the text holds a "k"
// ("2.5k", "2.5 kHz" -> 2500). A text without a number reads as 0.
double readFrequency (const juce::String& text);

// The leading number of the trimmed text in seconds, or in milliseconds when the text
// holds "ms" ("15 ms" -> 0.015). A text without a number reads as 0.
double readTime (const juce::String& text);
} // namespace KVVoiceTexts
