#pragma once

#include "engine/KVEngineMath.h"
#include "engine/KVFastMath.h"

#include <algorithm>
#include <array>
#include <cmath>

// The response of one low-pass gate material.
struct KVLpgMaterial
{
    float gain;
    float envelopeExponent;
    double attackTime; // seconds
    double releaseFactor;
    float maxCutoff; // Hz
    float minCutoff; // Hz
    float cutoffCurve;
    float poleBlend;
    float amplitudeExponent;
};

// "Hard", "Wood", "Soft".
inline constexpr std::array<KVLpgMaterial, 3> lpgMaterials{{
    {1.0f, 0.46f, 0.00008, 0.72, 18000.0f, 52.0f, 0.38f, 0.38f, 0.78f},
    {0.92f, 0.72f, 0.0002, 1.1, 11000.0f, 34.0f, 0.62f, 0.66f, 0.95f},
    {0.78f, 1.18f, 0.0016, 1.7, 6500.0f, 24.0f, 0.92f, 0.9f, 1.12f},
}};

// The amplitude stage after the ladder filter: a low-pass gate, whose smoothed control
// level opens a two-pole low-pass and scales the level with one material's response,
// blended with a plain VCA; and the step-velocity curve. It does not apply the hit,
// note-velocity or master levels (the render loop multiplies those in), and it has no
// resonance or vactrol memory beyond its smoothed level.
struct KVLowPassGate
{
    static constexpr double twoPi = 6.283185307179586;

    double sampleRate = 44100.0;
    float level = 0.0f; // smoothed control level, 0..1
    float lowpass[2] = {0.0f, 0.0f};

    void prepare (double rate) noexcept
    {
        sampleRate = safeSampleRate (rate);
        reset();
    }

    void reset() noexcept
    {
        level = 0.0f;
        lowpass[0] = 0.0f;
        lowpass[1] = 0.0f;
    }

    static const KVLpgMaterial& material (int index) noexcept
    {
        return lpgMaterials[static_cast<size_t> (clampOrLow (index, 0, 2))];
    }

    // y: filter output; envelope: the VCA envelope; vcaDecay: this sample's modulated VCA
    // decay in seconds. Returns the gate's output alone.
    float processSample (float y, float envelope, double vcaDecay, int materialIndex) noexcept
    {
        advanceLevel (envelope, vcaDecay, materialIndex);
        return filterSample (y, materialIndex);
    }

    // The two halves of processSample, for a caller that spreads its work: the control level,
    // which does not need the signal, then the low-pass on the signal.
    void advanceLevel (float envelope, double vcaDecay, int materialIndex) noexcept
    {
        const KVLpgMaterial& m = material (materialIndex);
        const float target = targetPower.of (clampOrLow (envelope, 0.0f, 1.0f), m.envelopeExponent);

        const double tau = target > level ? m.attackTime : clampOrLow (vcaDecay * m.releaseFactor, 0.001, 12.0);
        // A patched decay moves the release time on every sample.
        if (!(tau == smoothingTau && sampleRate == smoothingRate && KVFastMath::useStandardFunctions == stepStandard))
        {
            smoothingTau = tau;
            smoothingRate = sampleRate;
            stepStandard = KVFastMath::useStandardFunctions;
            smoothingStep = static_cast<float> (1.0 - KVFastMath::exp (-1.0 / (std::max (tau, 0.000001) * sampleRate)));
        }
        float next = level + smoothingStep * (target - level);
        if (std::abs (next) < 1e-8f && target <= 0.0f)
            next = 0.0f;
        level = clampOrLow (next, 0.0f, 1.0f);

        if (!(level == openingLevel && &m == openingMaterial && sampleRate == openingRate))
            updateOpening (m);
    }

    float filterSample (float y, int materialIndex) noexcept
    {
        const KVLpgMaterial& m = material (materialIndex);
        // Non-finite inputs would stay in the filter states for good.
        y = finiteOrZero (y);
        lowpass[0] += (y - lowpass[0]) * openingCoefficient;
        lowpass[1] += (lowpass[0] - lowpass[1]) * openingCoefficient;

        return openingGain * ((1.0f - m.poleBlend) * lowpass[0] + m.poleBlend * lowpass[1]);
    }

    // The low-pass coefficient and the level's gain for the current level: between hits the
    // level rests (at 0 or settled), so the powers and the exponential are kept until it moves.
    void updateOpening (const KVLpgMaterial& m) noexcept
    {
        openingLevel = level;
        openingMaterial = &m;
        openingRate = sampleRate;
        float fc = std::pow (level, m.cutoffCurve) * (m.maxCutoff - m.minCutoff) + m.minCutoff;
        // The level lies in 0..1 and the rate is finite, so no NaN reaches min and max.
        if (fc < 20.0f)
            fc = 20.0f;
        else
            fc = std::min (fc, static_cast<float> (std::max (0.45 * sampleRate, 40.0)));
        openingCoefficient = 1.0f - std::exp (-static_cast<float> (twoPi) * fc / static_cast<float> (sampleRate));
        openingGain = std::pow (level, m.amplitudeExponent) * m.gain;
    }

    // base^exponent of the last arguments, kept.
    struct CachedPower
    {
        float base = 0.0f, exponent = 0.0f, result = 0.0f;
        bool valid = false;
        float of (float newBase, float newExponent) noexcept
        {
            if (!(valid && newBase == base && newExponent == exponent))
            {
                base = newBase;
                exponent = newExponent;
                result = std::pow (newBase, newExponent);
                valid = true;
            }
            return result;
        }
    };

    CachedPower targetPower;
    double smoothingTau = -1.0, smoothingRate = 0.0;
    bool stepStandard = false; // the math functions of the kept step
    float smoothingStep = 0.0f;
    float openingLevel = -1.0f;
    const KVLpgMaterial* openingMaterial = nullptr;
    double openingRate = 0.0;
    float openingCoefficient = 0.0f, openingGain = 0.0f;

    // blend 0 is the plain VCA (y x envelope), 1 the gate alone.
    static float blend (float gateOutput, float y, float envelope, float blendAmount) noexcept
    {
        return (gateOutput - y * envelope) * blendAmount + y * envelope;
    }

    // dVelocity: the Velocity Step modulation of the current step; stepVelocity: 1/127..1.
    static float velocityCurve (float dVelocity, float stepVelocity) noexcept
    {
        const float v = clampOrLow (0.503937f * dVelocity + stepVelocity, 0.007874016f, 1.0f);
        return std::pow (v, 1.55f);
    }
};
