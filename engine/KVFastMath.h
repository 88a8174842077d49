#pragma once

#include "engine/KVScopedFlag.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

// The engine's hot transcendental functions (tanh, exp, exp2, sin). By default they are
// approximations whose error stays far below what the output can show: a test compares
// whole renders with the standard functions and requires the difference to stay 100 dB
// down, over 20 s of a self-oscillating filter too. Building with ORNEX_STANDARD_MATH=1
// makes the standard library functions the default instead. The exponentials are as
// exact as the standard ones (about 1e-16), because their errors add up: as a frequency
// into a phase, as a decay into an envelope. It does not approximate anything outside
// the per-sample paths (coefficients, pitch ratios).
namespace KVFastMath
{
#ifndef ORNEX_STANDARD_MATH
#define ORNEX_STANDARD_MATH 0
#endif

// Tests render their reference with the standard functions through StandardFunctionsScope;
// nothing else changes it.
inline bool useStandardFunctions = ORNEX_STANDARD_MATH != 0;

// Renders with the standard functions (or, given false, the approximations) while it lives
// (tests only).
struct StandardFunctionsScope : KVScopedFlag
{
    explicit StandardFunctionsScope (bool standardFunctions = true) noexcept
        : KVScopedFlag (useStandardFunctions, standardFunctions)
    {
    }
};

// Nearest integer of |x| < 2^51 in the default rounding mode, without a library call.
inline double roundToNearest (double x) noexcept
{
    constexpr double shifter = 6755399441055744.0; // 1.5 x 2^52: the sum keeps no fraction
    return (x + shifter) - shifter;
}

// 2^(j/64) for j = 0..63, correctly rounded.
// clang-format off
inline constexpr double exp2Table[64] = {
    0x1.0000000000000p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0, 0x1.0874518759bc8p+0,
    0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0, 0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0,
    0x1.172b83c7d517bp+0, 0x1.1a35beb6fcb75p+0, 0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0, 0x1.2d285a6e4030bp+0,
    0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0, 0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0,
    0x1.3dea64c123422p+0, 0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0, 0x1.56f4736b527dap+0,
    0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0, 0x1.6247eb03a5585p+0, 0x1.6623882552225p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0, 0x1.868d99b4492edp+0,
    0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0, 0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0,
    0x1.9c49182a3f090p+0, 0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0, 0x1.b7f76f2fb5e47p+0, 0x1.bcc1e904bc1d2p+0,
    0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0, 0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0,
    0x1.d5818dcfba487p+0, 0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e4540p+0, 0x1.fa7c1819e90d8p+0,
};
// clang-format on

// 2^(k/64) x e^r for an integer k = 64 m + j (|k| < 2^51) and |r| <= ln 2 / 128: the table
// gives 2^(j/64), m goes straight into the exponent bits, and five Taylor terms leave an
// error of 4e-17, so the result is within about two units in the last place.
inline double scaledExp (double shiftedK, double r) noexcept
{
    constexpr double shifter = 6755399441055744.0; // 1.5 x 2^52: k sits in the low bits
    uint64_t kBits, shifterBits, tableBits;
    std::memcpy (&kBits, &shiftedK, sizeof (kBits));
    std::memcpy (&shifterBits, &shifter, sizeof (shifterBits));
    const auto k = static_cast<int64_t> (kBits - shifterBits);
    std::memcpy (&tableBits, &exp2Table[k & 63], sizeof (tableBits));
    const uint64_t scaleBits = tableBits + (static_cast<uint64_t> (k >> 6) << 52);
    double scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));

    const double r2 = r * r;
    const double tail = r + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * (1.0 / 24.0 + r * (1.0 / 120.0)));
    return scale + scale * tail;
}

// e^x. Results below the smallest normal double flush to 0.
inline double approximateExp (double x) noexcept
{
    if (!(x > -708.0))
        return x != x ? x : 0.0;
    if (x > 709.0)
        return HUGE_VAL;
    constexpr double shifter = 6755399441055744.0;
    constexpr double sixtyFourOverLn2 = 92.332482616893656877;
    // ln 2 / 64 in two parts; the high part has few enough bits that k times it is exact.
    constexpr double ln2High = 0.693145751953125 / 64.0;
    constexpr double ln2Low = 1.42860682030941723212e-6 / 64.0;
    const double shiftedK = x * sixtyFourOverLn2 + shifter;
    const double k = shiftedK - shifter;
    return scaledExp (shiftedK, (x - k * ln2High) - k * ln2Low);
}

// 2^x, reduced without ln 2 rounding into the argument (x - k/64 is exact).
inline double approximateExp2 (double x) noexcept
{
    if (!(x > -1022.0))
        return x != x ? x : 0.0;
    if (x > 1023.0)
        return HUGE_VAL;
    constexpr double shifter = 6755399441055744.0;
    const double shiftedK = x * 64.0 + shifter;
    const double k = shiftedK - shifter;
    return scaledExp (shiftedK, (x - k * (1.0 / 64.0)) * 0.6931471805599453);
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

// tanh x = 2x / (x^2 + pi^2/4) + 2x / (x^2 + 9 pi^2/4) + ... (its partial fractions): the
// two nearest poles exactly, the rest as x times a quartic in x^2, fitted for |x| <= 3 to
// a relative error of 1.03e-10 with the slope at 0 exact. Its division waits on one square,
// one sum and one product (the continued fraction's on two levels of products), so it is
// the form for a serial chain: tanh x = x (n0 + n1 x^2) / ((x^2 + p0)(x^2 + p1)) + x q(x^2).
namespace tanhNearPoles
{
inline constexpr double numerator[2] = {49.372518401055481737, 4.0099295596133698456};
inline constexpr double poles[2] = {2.4674011002723396547, 22.206609902451056892};
inline constexpr double quartic[5] = {0.098920181734557542935, -0.000746099345669945649, 9.1338431680834168767e-6,
                                      -1.1089499864601317406e-7, 9.1967354780835058749e-10};
} // namespace tanhNearPoles

// Two doubles in one register (SSE2, which every x86-64 processor has), so two evaluations
// of one formula run as one instruction stream; lane by lane the arithmetic is the plain
// IEEE arithmetic of single doubles, so a result never depends on its lane.
struct DoublePair
{
#if defined(__SSE2__) || defined(_M_X64)
    __m128d v;
    DoublePair (__m128d lanes) noexcept
        : v (lanes)
    {
    }
    DoublePair (double low, double high) noexcept
        : v (_mm_set_pd (high, low))
    {
    }
    double low() const noexcept
    {
        return _mm_cvtsd_f64 (v);
    }
    double high() const noexcept
    {
        return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
    }
    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept
    {
        return _mm_add_pd (a.v, b.v);
    }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept
    {
        return _mm_sub_pd (a.v, b.v);
    }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept
    {
        return _mm_mul_pd (a.v, b.v);
    }
    friend DoublePair operator/ (DoublePair a, DoublePair b) noexcept
    {
        return _mm_div_pd (a.v, b.v);
    }
    // Whether either lane of a is greater than that of b.
    friend bool anyGreater (DoublePair a, DoublePair b) noexcept
    {
        return _mm_movemask_pd (_mm_cmpgt_pd (a.v, b.v)) != 0;
    }
#else
    double lanes[2];
    DoublePair (double low, double high) noexcept
        : lanes{low, high}
    {
    }
    double low() const noexcept
    {
        return lanes[0];
    }
    double high() const noexcept
    {
        return lanes[1];
    }
    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept
    {
        return {a.lanes[0] + b.lanes[0], a.lanes[1] + b.lanes[1]};
    }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept
    {
        return {a.lanes[0] - b.lanes[0], a.lanes[1] - b.lanes[1]};
    }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept
    {
        return {a.lanes[0] * b.lanes[0], a.lanes[1] * b.lanes[1]};
    }
    friend DoublePair operator/ (DoublePair a, DoublePair b) noexcept
    {
        return {a.lanes[0] / b.lanes[0], a.lanes[1] / b.lanes[1]};
    }
    friend bool anyGreater (DoublePair a, DoublePair b) noexcept
    {
        return a.lanes[0] > b.lanes[0] || a.lanes[1] > b.lanes[1];
    }
#endif
};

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

// x / divisor; with the approximated functions as x times the divisor's reciprocal, which
// the caller keeps (a division occupies the divider that the filter's chain waits on). The
// standard path divides, so its renders stay those of the plain formulas to the last bit.
inline double quotient (double x, double divisor, double reciprocal) noexcept
{
    return useStandardFunctions ? x / divisor : x * reciprocal;
}

// sin x and cos x together, for the oscillators' partials (arguments of a few cycles at
// most): reduced by quarter turns to |r| <= pi/4, then Taylor polynomials to r^11 and r^12,
// within 1e-11; the partials at multiples of the angle follow from the pair by identities.
struct SinCos
{
    double sin, cos;
};
inline SinCos approximateSinCos (double x) noexcept
{
    constexpr double twoOverPi = 0.6366197723675814;
    constexpr double halfPiHigh = 1.5707963267341256; // few enough bits that q times it is exact
    constexpr double halfPiLow = 6.077100506506192e-11;
    const double q = roundToNearest (x * twoOverPi);
    const double r = (x - q * halfPiHigh) - q * halfPiLow;
    const double r2 = r * r;
    const double s =
        r + (r * r2) * (-1.0 / 6.0 +
                        r2 * (1.0 / 120.0 + r2 * (-1.0 / 5040.0 + r2 * (1.0 / 362880.0 + r2 * (-1.0 / 39916800.0)))));
    const double c =
        1.0 +
        r2 * (-0.5 + r2 * (1.0 / 24.0 + r2 * (-1.0 / 720.0 + r2 * (1.0 / 40320.0 + r2 * (-1.0 / 3628800.0 +
                                                                                         r2 * (1.0 / 479001600.0))))));
    switch (static_cast<int64_t> (q) & 3)
    {
    case 0:
        return {s, c};
    case 1:
        return {c, -s};
    case 2:
        return {-s, -c};
    default:
        return {-c, s};
    }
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
    return useStandardFunctions ? std::exp2 (x) : approximateExp2 (x);
}
inline double sin (double x) noexcept
{
    return useStandardFunctions ? std::sin (x) : approximateSin (x);
}
} // namespace KVFastMath
