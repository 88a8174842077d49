#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

// Small numeric helpers shared by the engine objects: explicit rounding rules
// (independent of the floating-point environment) and guards for values that arrive
// from outside an object (host rates, modulation sums). Unlike std::max, std::clamp
// or juce::jlimit the guards never pass a NaN on.

// Round to nearest, ties to even, whatever the current rounding mode.
inline double roundHalfEven (double x) noexcept
{
    const double nearest = std::floor (x + 0.5);
    if (nearest - x == 0.5 && std::fmod (nearest, 2.0) != 0.0)
        return nearest - 1.0;
    return nearest;
}

// Clamp that maps NaN to the fallback instead of passing it on (a NaN fails its
// self-comparison; written so that it compiles to a select, not a branch).
inline double clampFinite (double x, double lo, double hi, double fallback) noexcept
{
    return std::clamp (x == x ? x : fallback, lo, hi);
}

inline float clampFinite (float x, float lo, float hi, float fallback) noexcept
{
    return std::clamp (x == x ? x : fallback, lo, hi);
}

// Clamps to lo..hi; NaN gives lo.
template<typename T>
constexpr T clampOrLow (T value, T lo, T hi) noexcept
{
    return value >= lo ? (value <= hi ? value : hi) : lo;
}

template<typename T>
inline T finiteOrZero (T value) noexcept
{
    return std::isfinite (value) ? value : T (0);
}

// A tempo from the host or a parameter, limited to the given range; a tempo that
// is not a number plays at 120 BPM.
inline double clampTempo (double bpm, double lo, double hi) noexcept
{
    return clampFinite (bpm, lo, hi, 120.0);
}

// A sample rate below 1 Hz, or not a number, counts as 1 Hz.
inline double safeSampleRate (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate >= 1.0 ? sampleRate : 1.0;
}

// A non-negative remainder, so a ring index never reads out of bounds.
inline int wrapIndex (int64_t value, int size) noexcept
{
    if (size <= 0)
        return 0;
    const auto r = static_cast<int> (value % size);
    return r < 0 ? r + size : r;
}

// One step of the engine's 32-bit xorshift generators (shifts 13, 17, 5).
inline uint32_t xorshift32 (uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// f (index) for index = 0 .. n - 1 in order, each index a compile-time constant
// (std::integral_constant), so code placed by index folds to straight-line code.
template<typename F, int... index>
constexpr void forEachIndexIn (F&& f, std::integer_sequence<int, index...>) noexcept
{
    (f (std::integral_constant<int, index>{}), ...);
}
template<int n, typename F>
constexpr void forEachIndex (F&& f) noexcept
{
    forEachIndexIn (f, std::make_integer_sequence<int, n>{});
}
