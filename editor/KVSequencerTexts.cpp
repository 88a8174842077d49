#include "editor/KVSequencerTexts.h"

#include <cmath>

namespace
{
// A number that is not one shows as 0 rather than whatever roundToInt makes of it.
int roundedOrZero (double value)
{
    return std::isfinite (value) ? juce::roundToInt (value) : 0;
}

// Positive numbers carry a plus; negative ones have their own minus.
juce::String signedNumber (int value)
{
    return (value > 0 ? "+" : "") + juce::String (value);
}
} // namespace

namespace KVSequencerTexts
{
juce::String pitchStepText (double value)
{
    const auto semitones = roundedOrZero (juce::jlimit (-1.0, 1.0, value) * 60.0);
    return signedNumber (juce::jlimit (-60, 60, semitones)) + " st";
}

juce::String velocityStepText (double value)
{
    return juce::String (roundedOrZero (value));
}

juce::String pitchRangeText (int lowest, int highest)
{
    return signedNumber (lowest) + " ... " + signedNumber (highest) + " st";
}

juce::String velocityRangeText (int lowest, int highest)
{
    return juce::String (lowest) + " ... " + juce::String (highest);
}
} // namespace KVSequencerTexts
