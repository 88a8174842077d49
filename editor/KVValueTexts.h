#pragma once

#include <juce_core/juce_core.h>

// How the editor's knobs show their values as text, and how the few that read typed
// text with units understand it. Plain functions of the value: they know nothing of the
// controls or the processor, so a knob, a test or a tool can use them alike.
namespace KVValueTexts
{
juce::String percent (double value);       // 0.58 -> "58%"
juce::String twoDecimals (double value);   // 0.72 -> "0.72"
juce::String drive (double value);         // 1.55 -> "1.55x"
juce::String signedPercent (double value); // 0.35 -> "+35%", 0 -> "0%", -0.2 -> "-20%"
juce::String frequency (double hertz);     // 440 -> "440 Hz", 9500 -> "9.50 kHz", 18000 -> "18.0 kHz"
juce::String decayTime (double seconds);   // 0.005 -> "5.0 ms", 0.18 -> "180 ms", 1.25 -> "1.25 s"
juce::String attackTime (double seconds);  // 0.0005 -> "0.50 ms", 0.015 -> "15.0 ms", 2.5 -> "2.50 s"
juce::String pitchEgDecay (double knobPosition);
juce::String blend (double value);        // "VCA", "40% LPG", "LPG"
juce::String onOff (double value);        // "ON" from 0.5 up
juce::String pitchStep (double value);    // a step -1..1 as semitones: 7/60 -> "+7 st"
juce::String velocityStep (double value); // "100"
juce::String patchAmount (double value);  // 0 -> "+0%", -0.3 -> "-30%"

// The rate of a sample-and-hold source: a division name while synced, else hertz.
juce::String sampleHoldRate (double value, bool synced);

// "2.5k" and "2.5 kHz" -> 2500; "800 Hz" -> 800.
double frequencyFromText (const juce::String& text);
// "15 ms" -> 0.015; "1.2" and "1.2 s" -> 1.2.
double secondsFromText (const juce::String& text);
// "-25%" -> -0.25, "300" -> 1, "abc" -> 0.
double patchAmountFromText (const juce::String& text);
} // namespace KVValueTexts
