#pragma once

#include "engine/KVEngineMath.h"
#include "engine/KVFastMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The output valve ("12AX7 Tube Gain"): an envelope-compensated drive into two asymmetric
// exponential saturators, mixed with the dry signal and DC-blocked, with slightly different
// drive on even and odd channels. At zero amount it is bypassed. It models no frequency
// response of a real valve stage and no power-supply sag.
//
// The DC blocker spans the bypass: the difference between the processed and the dry signal
// at the moment the stage switches in or out is carried on and decays with the blocker's own
// pole, so crossing the threshold never steps the output and never resumes stale memory.
struct KVTubeStage
{
    static constexpr double twoPi = 6.283185307179586;
    static constexpr double bypassThreshold = 1e-6;
    static constexpr double offsetFloor = 1e-10;

    double sampleRate = 44100.0;
    double targetAmount = 0.0;
    double currentAmount = 0.0;
    double amountCoefficient = 0.001;
    double followerAttack = 0.001;
    double followerRelease = 0.0001;
    double envelope[2] = {0.0, 0.0};
    double dcPole = 0.995;
    double previousWet[2] = {0.0, 0.0};
    double dcOutput[2] = {0.0, 0.0};

    // Per channel parity: output minus dry input of the last sample, and whether the last
    // sample was bypassed.
    double dryOffset[2] = {0.0, 0.0};
    bool bypassed[2] = {false, false};

    void prepare (double rate) noexcept
    {
        sampleRate = safeSampleRate (rate);
        amountCoefficient = 1.0 - std::exp (-1.0 / (0.018 * sampleRate));
        followerAttack = 1.0 - std::exp (-1.0 / (0.0045 * sampleRate));
        followerRelease = 1.0 - std::exp (-1.0 / (0.115 * sampleRate));
        dcPole = std::exp (-twoPi * 7.5 / sampleRate);
        reset();
    }

    void reset() noexcept
    {
        currentAmount = clampOrLow (targetAmount, 0.0, 1.0);
        for (int j = 0; j < 2; ++j)
        {
            envelope[j] = 0.0;
            previousWet[j] = 0.0;
            dcOutput[j] = 0.0;
            dryOffset[j] = 0.0;
            bypassed[j] = false;
        }
    }

    // One channel's sample. The amount glides once per call, so in stereo it moves two
    // steps per host sample.
    float processSample (float input, int channel) noexcept
    {
        advanceAmount();
        return shapeSample (input, channel);
    }

    // The two halves of processSample, for a caller that spreads its work: the amount's glide
    // with the saturator shapes it sets, which do not need the signal, then the channel's sample.
    void advanceAmount() noexcept
    {
        if (std::isfinite (targetAmount))
            currentAmount += (clampOrLow (targetAmount, 0.0, 1.0) - currentAmount) * amountCoefficient;
        if (currentAmount > bypassThreshold)
            updateShapes (currentAmount);
    }

    float shapeSample (float input, int channel) noexcept
    {
        const auto j = static_cast<unsigned> (channel) & 1u;
        const double x = finiteOrZero (static_cast<double> (input));

        if (currentAmount <= bypassThreshold)
        {
            bypassed[j] = true;
            if (dryOffset[j] == 0.0)
                return static_cast<float> (x);
            dryOffset[j] *= dcPole;
            if (std::abs (dryOffset[j]) < offsetFloor)
                dryOffset[j] = 0.0;
            return static_cast<float> (x + dryOffset[j]);
        }

        const double c = currentAmount;
        const double ax = std::abs (x);
        envelope[j] += (ax - envelope[j]) * (ax > envelope[j] ? followerAttack : followerRelease);

        const double g = j == 0 ? 1.006 : 0.994;
        const double pre = ((11.0 * c + 1.0) * x * g) / (envelope[j] * (0.12 * c + 0.1) + 1.0);
        const double s1 = saturate (pre, firstShape);
        const double s2 = saturate (s1 * (0.65 * c + 1.05) + 0.012 * c, secondShape);
        const double mix = clampOrLow (0.92 * c + 0.08, 0.0, 1.0);
        const double wet = (1.0 - mix) * x + KVFastMath::quotient (mix * s2 * 0.94, 0.14 * c + 1.0, inverseWetScale);

        if (bypassed[j])
        {
            // Switching in: the blocker starts where the bypassed output would have gone,
            // instead of from the memory it had when the stage switched out.
            dcOutput[j] = x + dcPole * dryOffset[j];
            bypassed[j] = false;
        }
        else
        {
            dcOutput[j] = dcOutput[j] * dcPole + (wet - previousWet[j]);
        }
        previousWet[j] = wet;
        dryOffset[j] = dcOutput[j] - x;
        return static_cast<float> (dcOutput[j]);
    }

    // The parts of a saturator curve that depend on its shape alone.
    struct SaturatorShape
    {
        double p = 1.0, n = 1.0, b = 0.0;
        double positiveNorm = 1.0, negativeNorm = 1.0;
        double inversePositiveNorm = 1.0, inverseNegativeNorm = 1.0;
        double offset = 0.0; // the curve's value at the bias, removed from its output

        static SaturatorShape of (double p, double n, double b) noexcept
        {
            SaturatorShape s;
            s.p = p;
            s.n = n;
            s.b = b;
            // std::max (floor, v) keeps fmax's answer, NaN included, without its library call.
            s.positiveNorm = std::max (1e-9, 1.0 - KVFastMath::exp (-p));
            s.negativeNorm = std::max (1e-9, 1.0 - KVFastMath::exp (-n));
            s.inversePositiveNorm = 1.0 / s.positiveNorm;
            s.inverseNegativeNorm = 1.0 / s.negativeNorm;
            s.offset = KVFastMath::quotient (1.0 - KVFastMath::exp (-p * b), s.positiveNorm, s.inversePositiveNorm);
            return s;
        }
    };

    // The amount rests between changes, so the shapes' exponentials are kept while it (and
    // the choice of math functions) stays put. NaN: nothing computed yet.
    double shapeAmount = std::numeric_limits<double>::quiet_NaN();
    bool shapeUsesStandardFunctions = false;
    SaturatorShape firstShape, secondShape;
    double inverseWetScale = 1.0;

    void updateShapes (double c) noexcept
    {
        if (c == shapeAmount && shapeUsesStandardFunctions == KVFastMath::useStandardFunctions)
            return;
        shapeAmount = c;
        shapeUsesStandardFunctions = KVFastMath::useStandardFunctions;
        inverseWetScale = 1.0 / (0.14 * c + 1.0);
        firstShape = SaturatorShape::of (1.75 * c + 1.55, 1.1 * c + 1.12, 0.06 * c + 0.03);
        secondShape = SaturatorShape::of (0.7 * c + 1.2, 0.48 * c + 1.02, 0.028 * c + 0.012);
    }

    // A normalised asymmetric exponential curve with its static offset at the bias removed;
    // p > n saturates the positive half harder.
    static double saturate (double x, const SaturatorShape& s) noexcept
    {
        const double u = x + s.b;
        const double shaped =
            u >= 0.0 ? KVFastMath::quotient (1.0 - KVFastMath::exp (-s.p * u), s.positiveNorm, s.inversePositiveNorm)
                     : -KVFastMath::quotient (1.0 - KVFastMath::exp (s.n * u), s.negativeNorm, s.inverseNegativeNorm);
        return shaped - s.offset;
    }

    static double tubeSaturate (double x, double p, double n, double b) noexcept
    {
        return saturate (x, SaturatorShape::of (p, n, b));
    }
};
