#pragma once

// Small render-and-measure helpers for the voice objects' tests.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace voicetest
{
constexpr double pi = 3.141592653589793;

inline double centsBetween (double measured, double reference)
{
    return 1200.0 * std::log2 (measured / reference);
}

inline std::vector<double> hannWindowed (const std::vector<float>& signal)
{
    std::vector<double> windowed (signal.size());
    const double last = static_cast<double> (signal.size() - 1);
    for (size_t n = 0; n < signal.size(); ++n)
        windowed[n] = signal[n] * (0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (n) / last));
    return windowed;
}

// Magnitude of the windowed signal's spectrum at any frequency; a sine of amplitude A
// well inside the window gives about A.
inline double windowedMagnitude (const std::vector<double>& windowed, double sampleRate, double hz)
{
    const double omega = 2.0 * pi * hz / sampleRate;
    const std::complex<double> step (std::cos (omega), -std::sin (omega));
    std::complex<double> phasor (1.0, 0.0);
    std::complex<double> sum (0.0, 0.0);
    for (size_t n = 0; n < windowed.size(); ++n)
    {
        sum += windowed[n] * phasor;
        phasor *= step;
        if ((n & 1023u) == 1023u)
            phasor /= std::abs (phasor);
    }
    return 2.0 * std::abs (sum) / (0.5 * static_cast<double> (windowed.size()));
}

inline double magnitudeAt (const std::vector<float>& signal, double sampleRate, double hz)
{
    return windowedMagnitude (hannWindowed (signal), sampleRate, hz);
}

// How many samples a fundamental measurement of hz needs: between 16 and 400 periods,
// so the search below can resolve a fraction of a cent and still sees the main lobe.
inline size_t samplesForFundamental (double hz, double sampleRate)
{
    const double period = sampleRate / hz;
    return static_cast<size_t> (std::clamp (65536.0, 16.0 * period, 400.0 * period));
}

// The frequency of the strongest spectral peak within +-50 cents of expectedHz: a grid at a
// quarter of a bin, then a golden-section refinement around the best grid point.
inline double measureFundamental (const std::vector<float>& signal, double sampleRate, double expectedHz)
{
    const auto windowed = hannWindowed (signal);
    const auto magnitude = [&] (double cents)
    { return windowedMagnitude (windowed, sampleRate, expectedHz * std::exp2 (cents / 1200.0)); };

    const double binCents = 1200.0 * std::log2 (1.0 + sampleRate / static_cast<double> (signal.size()) / expectedHz);
    const double gridStep = std::min (0.25 * binCents, 1.0);
    double best = -50.0;
    double bestMagnitude = -1.0;
    for (double cents = -50.0; cents <= 50.0; cents += gridStep)
    {
        const double m = magnitude (cents);
        if (m > bestMagnitude)
        {
            bestMagnitude = m;
            best = cents;
        }
    }

    const double ratio = 0.6180339887498949;
    double lo = best - gridStep;
    double hi = best + gridStep;
    double a = hi - ratio * (hi - lo);
    double b = lo + ratio * (hi - lo);
    double ma = magnitude (a);
    double mb = magnitude (b);
    for (int i = 0; i < 40; ++i)
    {
        if (ma > mb)
        {
            hi = b;
            b = a;
            mb = ma;
            a = hi - ratio * (hi - lo);
            ma = magnitude (a);
        }
        else
        {
            lo = a;
            a = b;
            ma = mb;
            b = lo + ratio * (hi - lo);
            mb = magnitude (b);
        }
    }
    return expectedHz * std::exp2 (0.5 * (lo + hi) / 1200.0);
}

inline double mean (const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t n = from; n < to; ++n)
        sum += signal[n];
    return sum / static_cast<double> (to - from);
}

inline double rms (const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t n = from; n < to; ++n)
        sum += static_cast<double> (signal[n]) * signal[n];
    return std::sqrt (sum / static_cast<double> (to - from));
}

// Largest sample-to-sample change within from..to.
inline double maxStep (const std::vector<float>& signal, size_t from, size_t to)
{
    double largest = 0.0;
    for (size_t n = std::max<size_t> (from, 1); n < to; ++n)
        largest = std::max (largest, std::abs (static_cast<double> (signal[n]) - signal[n - 1]));
    return largest;
}

inline std::vector<float> sine (double hz, double amplitude, double sampleRate, size_t count, double offset = 0.0)
{
    std::vector<float> out (count);
    for (size_t n = 0; n < count; ++n)
        out[n] =
            static_cast<float> (offset + amplitude * std::sin (2.0 * pi * hz * static_cast<double> (n) / sampleRate));
    return out;
}

inline bool allFinite (const std::vector<float>& signal)
{
    return std::all_of (signal.begin(), signal.end(), [] (float v) { return std::isfinite (v); });
}
} // namespace voicetest
