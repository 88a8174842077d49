#pragma once

#include <cmath>

// Guards for values that arrive from outside an engine object (host sample rates,
// modulation sums). Unlike std::max, std::clamp or juce::jlimit they never pass a NaN on.
namespace KVGuard
{
// A host may hand over 0, a negative rate, NaN or infinity: all of them become 1 Hz,
// the floor the engine uses for any rate below 1 Hz.
inline double sampleRate (double rate) noexcept
{
    return std::isfinite (rate) && rate >= 1.0 ? rate : 1.0;
}

// Clamps to lo..hi; NaN gives lo.
template<typename T>
constexpr T clamp (T value, T lo, T hi) noexcept
{
    return value >= lo ? (value <= hi ? value : hi) : lo;
}

template<typename T>
inline T finiteOrZero (T value) noexcept
{
    return std::isfinite (value) ? value : T (0);
}
} // namespace KVGuard
