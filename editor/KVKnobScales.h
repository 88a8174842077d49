#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// The pitch-envelope decay knobs turn over a position 0..1 on an exponential time scale,
// 5 ms at the left end to 2 s at the right (0.005 x 400^position seconds), so the short
// decays that percussion lives on get most of the knob's travel.
namespace KVKnobScales
{
inline constexpr double shortestDecaySeconds = 0.005;
inline constexpr double longestDecaySeconds = 2.0;
inline constexpr double decayRange = longestDecaySeconds / shortestDecaySeconds;

inline double secondsFromKnobPosition (double position)
{
    return shortestDecaySeconds * std::pow (decayRange, juce::jlimit (0.0, 1.0, position));
}

inline double knobPositionFromSeconds (double seconds)
{
    return std::log (juce::jlimit (shortestDecaySeconds, longestDecaySeconds, seconds) / shortestDecaySeconds) /
           std::log (decayRange);
}
} // namespace KVKnobScales
