#pragma once

#include "engine/KVEngineMath.h"
#include "engine/KVFastMath.h"

#include <cmath>
#include <cstdint>

struct KVOscillatorOutput
{
    float main = 0.0f;
    bool wrapped = false; // the phase wrapped during this sample (drives VCO2's hard sync)
};

struct KVToneState
{
    double lowpassA = 0.0;
    double lowpassB = 0.0;
    double lowpassC = 0.0;
    double dcInput = 0.0;
    double dcOutput = 0.0;
};

// One analog-styled VCO: polyBLEP triangle, square or saw with added sine partials that
// fade out between 90 and 500 Hz, slow random pitch drift, per-sample pitch jitter,
// per-cycle level jitter, a fixed tone filter, a soft clipper and a DC blocker.
// It does not compute its own pitch (the render loop sets baseFrequency every sample)
// and has no pulse-width or sub-oscillator outputs.
struct KVVoiceOscillator
{
    static constexpr double twoPi = 6.283185307179586;
    static constexpr double minFrequency = 1.0;
    static constexpr double maxFrequency = 20000.0;
    static constexpr double maxIncrement = 0.45;

    double sampleRate = 44100.0;
    double baseFrequency = 440.0;
    double mainPhase = 0.0;
    int waveform = 0; // 0 triangle, 1 square, anything else saw
    uint32_t rngState = 0xA341316Cu;

    double driftValue = 0.0;
    double driftTarget = 0.0;
    double driftCoefficient = 0.001;
    int driftInterval = 22050;
    int driftCountdown = 22050;

    double amplitudeValue = 1.0;
    double amplitudeTarget = 1.0;
    double amplitudeCoefficient = 0.001;

    double toneCoefficients[3] = {0.0, 0.0, 0.0};
    double dcPole = 0.995;
    KVToneState mainTone;

    double inverseSampleRate = 1.0 / 44100.0;
    double softClipNormaliser = std::tanh (1.46);
    double inverseSoftClipNormaliser = 1.0 / std::tanh (1.46);

    void setSeed (uint32_t seed) noexcept { rngState = seed; }

    void prepare (double rate) noexcept;

    // Inlined into the render loop (twice per sample), so its work interleaves with the
    // pitch and mixer code around it.
    [[gnu::always_inline]] KVOscillatorOutput generateSample() noexcept
    {
        if (--driftCountdown <= 0)
        {
            driftTarget = nextRandom();
            driftCountdown = driftInterval;
        }
        driftValue += (driftTarget - driftValue) * driftCoefficient;

        const double jitter = nextRandom();
        // Frequencies normally arrive clamped; a NaN from upstream would freeze the phase forever.
        const double base = clampOrLow (baseFrequency, minFrequency, maxFrequency);
        const double f = base * pitchDeviation (0.008 * jitter + 0.45 * driftValue);
        const double inc = clampOrLow (KVFastMath::quotient (f, sampleRate, inverseSampleRate), 0.0, maxIncrement);

        const double c = harmonicFade (f);
        double w;
        if (waveform == 0)
            w = triangleWaveAtFade (mainPhase, c);
        else if (waveform == 1)
            w = squareWaveAtFade (mainPhase, inc, 0.5, c);
        else
            w = sawWaveAtFade (mainPhase, inc, c);

        amplitudeValue += (amplitudeTarget - amplitudeValue) * amplitudeCoefficient;
        const double out = softClip (toneFilterAtFade (amplitudeValue * w, c));

        bool wrapped = false;
        mainPhase += inc;
        if (mainPhase >= 1.0)
        {
            mainPhase -= 1.0;
            wrapped = true;
        }

        if (wrapped)
            amplitudeTarget = 1.0 + 0.003 * nextRandom();

        return {static_cast<float> (out), wrapped};
    }

    // 2^(cents / 1200) for the jitter and drift, under half a cent: there e^x to its x^3 term
    // is as exact as a double (x < 2.7e-4 leaves x^4 / 24 below 2.3e-16).
    static double pitchDeviation (double cents) noexcept
    {
        if (KVFastMath::useStandardFunctions)
            return std::exp2 (cents / 1200.0);
        const double x = cents * (0.6931471805599453 / 1200.0);
        return 1.0 + x * (1.0 + x * (0.5 + x * (1.0 / 6.0)));
    }

    double nextRandom() noexcept
    {
        rngState = xorshift32 (rngState);
        return KVFastMath::quotient (static_cast<double> (rngState), 4294967295.0, 1.0 / 4294967295.0) * 2.0 - 1.0;
    }

    static double harmonicFade (double f) noexcept
    {
        if (f <= 90.0)
            return 1.0;
        if (f >= 500.0)
            return 0.0;
        const double s = KVFastMath::quotient (f - 90.0, 410.0, 1.0 / 410.0);
        return 1.0 - s * s * (3.0 - 2.0 * s);
    }

    static double polyBlep (double t, double dt) noexcept
    {
        if (dt <= 0.0)
            return 0.0;
        if (t < dt)
        {
            const double x = t / dt;
            return 2.0 * x - x * x - 1.0;
        }
        if (t > 1.0 - dt)
        {
            const double x = (t - 1.0) / dt;
            return x * x + 2.0 * x + 1.0;
        }
        return 0.0;
    }

    // The waveforms at frequency f; generateSample works out harmonicFade (f) once for the
    // wave and the tone filter and calls the ...AtFade forms.
    static double triangleWave (double p, double f) noexcept { return triangleWaveAtFade (p, harmonicFade (f)); }
    static double squareWave (double p, double inc, double duty, double f) noexcept
    {
        return squareWaveAtFade (p, inc, duty, harmonicFade (f));
    }
    static double sawWave (double p, double inc, double f) noexcept { return sawWaveAtFade (p, inc, harmonicFade (f)); }

    // With the approximated functions the partials at 2 and 3 times the angle and the
    // phase-shifted ones come from one sine and cosine by the angle-sum identities.
    static double triangleWaveAtFade (double p, double c) noexcept
    {
        if (KVFastMath::useStandardFunctions)
            return 1.0 - 4.0 * std::abs (p - 0.5) + (0.055 * c + 0.035) * std::sin (twoPi * p) +
                   0.01 * std::sin (2.0 * twoPi * p + 0.11);
        const auto [s, k] = KVFastMath::approximateSinCos (twoPi * p);
        const double sin2 = 2.0 * s * k, cos2 = 1.0 - 2.0 * s * s;
        return 1.0 - 4.0 * std::abs (p - 0.5) + (0.055 * c + 0.035) * s +
               0.01 * (sin2 * 0.9939560979566968 + cos2 * 0.10977830083717481); // cos 0.11, sin 0.11
    }

    static double squareWaveAtFade (double p, double inc, double duty, double c) noexcept
    {
        const double d = clampOrLow (duty, 0.05, 0.95);
        double fallingEdge = p - d;
        if (fallingEdge < 0.0)
            fallingEdge += 1.0;
        const double q = (p < d ? 1.0 : -1.0) + polyBlep (p, inc) - polyBlep (fallingEdge, inc);
        // Slightly unequal halves, as an analog comparator gives.
        return q * (q >= 0.0 ? 0.985 : 1.015) + (0.055 * c + 0.025) * KVFastMath::sin (twoPi * p);
    }

    static double sawWaveAtFade (double p, double inc, double c) noexcept
    {
        if (KVFastMath::useStandardFunctions)
            return (2.0 * p - 1.0 - polyBlep (p, inc)) + (0.105 * c + 0.085) * std::sin (twoPi * p) +
                   0.026 * std::sin (2.0 * twoPi * p + 0.18) + 0.01 * std::sin (3.0 * twoPi * p - 0.11) +
                   0.035 * std::sin (twoPi * p + 0.65);
        const auto [s, k] = KVFastMath::approximateSinCos (twoPi * p);
        const double s2 = s * s;
        const double sin2 = 2.0 * s * k, cos2 = 1.0 - 2.0 * s2;
        const double sin3 = s * (3.0 - 4.0 * s2), cos3 = k * (1.0 - 4.0 * s2);
        return (2.0 * p - 1.0 - polyBlep (p, inc)) + (0.105 * c + 0.085) * s +
               0.026 * (sin2 * 0.9838436927881214 + cos2 * 0.17902957342582418) + // cos 0.18, sin 0.18
               0.01 * (sin3 * 0.9939560979566968 - cos3 * 0.10977830083717481) +  // cos 0.11, sin 0.11
               0.035 * (s * 0.7960837985490559 + k * 0.6051864057360395);         // cos 0.65, sin 0.65
    }

    double toneFilterAtFade (double x, double c) noexcept
    {
        mainTone.lowpassA += (x - mainTone.lowpassA) * toneCoefficients[0];
        mainTone.lowpassB += (x - mainTone.lowpassB) * toneCoefficients[1];
        const double y = (0.24 * c + 0.1) * mainTone.lowpassA + x + (0.07 * c + 0.1) * mainTone.lowpassB;
        mainTone.lowpassC += (y - mainTone.lowpassC) * toneCoefficients[2];
        return (0.74 * y + 0.26 * mainTone.lowpassC) * 0.82;
    }

    double softClip (double x) noexcept
    {
        const double biased = x + 0.03 * (x * x - 0.333333333333); // small even-order colour
        const double y = KVFastMath::quotient (KVFastMath::tanh (1.46 * (biased >= 0.0 ? 1.02 : 0.98) * biased),
                                               softClipNormaliser, inverseSoftClipNormaliser);
        const double out = dcPole * mainTone.dcOutput + (y - mainTone.dcInput);
        mainTone.dcInput = y;
        mainTone.dcOutput = out;
        return out;
    }
};
