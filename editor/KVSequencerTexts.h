#pragma once

#include <juce_core/juce_core.h>

// How the sequencer's step knobs and range labels write their values: pitch steps in
// signed semitones, velocities as plain numbers. Pure functions, so they can be checked
// without a window; typed text is read by the sliders' own parsing.
namespace KVSequencerTexts
{
// A pitch step (-1..1, a sixtieth per semitone) as "+7 st", "0 st" or "-12 st".
juce::String pitchStepText (double value);

// A velocity step as its whole number: "100".
juce::String velocityStepText (double value);

// The pitch range label: "-12 ... +12 st".
juce::String pitchRangeText (int lowest, int highest);

// The velocity range label: "1 ... 127".
juce::String velocityRangeText (int lowest, int highest);
} // namespace KVSequencerTexts
