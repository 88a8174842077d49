#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// The engine's hot transcendental functions. By default they are approximations whose
// error stays far below what the rendered output can show (a test compares whole renders
// against the standard functions and requires -80 dB); building with
// ORNEX_STANDARD_MATH=1 compiles the standard library functions in instead. The pitch
// path keeps std::exp2, since a frequency error would accumulate as phase.
namespace KVFastMath
{
#ifndef ORNEX_STANDARD_MATH
#define ORNEX_STANDARD_MATH 0
#endif

// Tests render their reference with the standard functions by setting this before
// rendering; nothing else changes it.
inline bool useStandardFunctions = ORNEX_STANDARD_MATH != 0;

// Renders with the standard functions while it lives (tests only).
struct StandardFunctionsScope
{
    StandardFunctionsScope() noexcept : previous (useStandardFunctions) { useStandardFunctions = true; }
    ~StandardFunctionsScope() { useStandardFunctions = previous; }
    StandardFunctionsScope (const StandardFunctionsScope&) = delete;
    StandardFunctionsScope& operator= (const StandardFunctionsScope&) = delete;
    const bool previous;
};

// e^x by range reduction to |r| <= ln 2 / 2 and a degree-8 polynomial: relative error
// near 10^-10. Results below the smallest normal double flush to 0.
inline double approximateExp (double x) noexcept
{
    if (! (x > -708.0))
        return x != x ? x : 0.0;
    if (x > 709.0)
        return HUGE_VAL;

    constexpr double log2e = 1.4426950408889634;
    constexpr double ln2High = 0.693145751953125;
    constexpr double ln2Low = 1.42860682030941723212e-6;
    const double k = std::nearbyint (x * log2e);
    const double r = (x - k * ln2High) - k * ln2Low;
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double a = 1.0 + r;
    const double b = 0.5 + r * (1.0 / 6.0);
    const double c = 1.0 / 24.0 + r * (1.0 / 120.0);
    const double d = 1.0 / 720.0 + r * (1.0 / 5040.0);
    const double e = 1.0 / 40320.0;
    const double polynomial = (a + r2 * b) + r4 * ((c + r2 * d) + r4 * e);

    const auto exponent = (int64_t) k + 1023;
    uint64_t bits = (uint64_t) exponent << 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return polynomial * scale;
}

// tanh from Lambert's continued fraction cut after seven terms: within 3e-8 for
// |x| <= 3, with a short dependency chain (the filter's stages wait on it). Beyond 3 it
// goes through e^2|x|, which is exact to the same order.
inline double approximateTanh (double x) noexcept
{
    if (x > 3.0 || x < -3.0)
    {
        const double e = approximateExp (2.0 * std::abs (x));
        return std::copysign (1.0 - 2.0 / (e + 1.0), x);
    }
    const double y = x * x;
    const double y2 = y * y;
    const double numerator = (1.0 + 0.13333333333333333 * y) + y2 * (0.003418803418803419 + 1.776001776001776e-05 * y);
    const double denominator = (1.0 + 0.4666666666666667 * y)
                               + y2 * ((0.02564102564102564 + 0.0003108003108003108 * y) + 4.9333382666716e-07 * y2);
    return x * numerator / denominator;
}

inline double tanh (double x) noexcept { return useStandardFunctions ? std::tanh (x) : approximateTanh (x); }
inline float tanh (float x) noexcept
{
    return useStandardFunctions ? std::tanh (x) : (float) approximateTanh ((double) x);
}
inline double exp (double x) noexcept { return useStandardFunctions ? std::exp (x) : approximateExp (x); }
} // namespace KVFastMath
