#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// The engine's hot transcendental functions (tanh, exp, exp2, sin). By default they are
// approximations whose error stays far below what the output can show: a test compares
// whole renders with the standard functions and requires the difference to stay 80 dB
// down. Building with ORNEX_STANDARD_MATH=1 makes the standard library functions the
// default instead. The exponential is exact to 3e-10, so even as a frequency its error
// would take hours to add up to an audible phase. It does not approximate anything
// outside the per-sample paths (coefficients, pitch ratios).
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
    StandardFunctionsScope() noexcept
        : previous (useStandardFunctions)
    {
        useStandardFunctions = true;
    }
    ~StandardFunctionsScope() { useStandardFunctions = previous; }
    StandardFunctionsScope (const StandardFunctionsScope&) = delete;
    StandardFunctionsScope& operator= (const StandardFunctionsScope&) = delete;
    const bool previous;
};

// Nearest integer of |x| < 2^51 in the default rounding mode, without a library call.
inline double roundToNearest (double x) noexcept
{
    constexpr double shifter = 6755399441055744.0; // 1.5 x 2^52: the sum keeps no fraction
    return (x + shifter) - shifter;
}

// e^x by range reduction to |r| <= ln 2 / 2 and a degree-8 polynomial: relative error
// near 10^-10. Results below the smallest normal double flush to 0.
inline double approximateExp (double x) noexcept
{
    if (!(x > -708.0))
        return x != x ? x : 0.0;
    if (x > 709.0)
        return HUGE_VAL;

    constexpr double log2e = 1.4426950408889634;
    constexpr double ln2High = 0.693145751953125;
    constexpr double ln2Low = 1.42860682030941723212e-6;
    const double k = roundToNearest (x * log2e);
    const double r = (x - k * ln2High) - k * ln2Low;
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double a = 1.0 + r;
    const double b = 0.5 + r * (1.0 / 6.0);
    const double c = 1.0 / 24.0 + r * (1.0 / 120.0);
    const double d = 1.0 / 720.0 + r * (1.0 / 5040.0);
    const double e = 1.0 / 40320.0;
    const double polynomial = (a + r2 * b) + r4 * ((c + r2 * d) + r4 * e);

    const auto exponent = (int64_t)k + 1023;
    uint64_t bits = (uint64_t)exponent << 52;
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
    const double denominator = (1.0 + 0.4666666666666667 * y) +
                               y2 * ((0.02564102564102564 + 0.0003108003108003108 * y) + 4.9333382666716e-07 * y2);
    return x * numerator / denominator;
}

// sin x for the oscillators' partials (arguments of a few cycles at most): reduced to
// [-pi/2, pi/2], then a degree-13 polynomial, within 1e-9.
inline double approximateSin (double x) noexcept
{
    constexpr double pi = 3.141592653589793;
    constexpr double twoPi = 6.283185307179586;
    double r = x - twoPi * roundToNearest (x * (1.0 / twoPi));
    if (r > 0.5 * pi)
        r = pi - r;
    else if (r < -0.5 * pi)
        r = -pi - r;
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double low = 1.0 + r2 * (-1.0 / 6.0) + r4 * (1.0 / 120.0 + r2 * (-1.0 / 5040.0));
    const double high = 1.0 / 362880.0 + r2 * (-1.0 / 39916800.0) + r4 * (1.0 / 6227020800.0);
    return r * (low + (r4 * r4) * high);
}

inline double tanh (double x) noexcept
{
    return useStandardFunctions ? std::tanh (x) : approximateTanh (x);
}
inline float tanh (float x) noexcept
{
    return useStandardFunctions ? std::tanh (x) : (float)approximateTanh ((double)x);
}
inline double exp (double x) noexcept
{
    return useStandardFunctions ? std::exp (x) : approximateExp (x);
}
inline double exp2 (double x) noexcept
{
    return useStandardFunctions ? std::exp2 (x) : approximateExp (x * 0.6931471805599453);
}
inline double sin (double x) noexcept
{
    return useStandardFunctions ? std::sin (x) : approximateSin (x);
}
} // namespace KVFastMath
