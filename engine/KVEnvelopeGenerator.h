#pragma once

#include "engine/KVEngineMath.h"
#include "engine/KVFastMath.h"

#include <cmath>

// The voice's attack-decay envelope: each trigger rises from the current level to 1 along
// a fast-then-slow exponential and then falls to 0 along a steep one. It has no sustain
// and no release stage; a trigger in any stage restarts the attack without a jump.
struct KVEnvelopeGenerator
{
    enum class Stage
    {
        Idle,
        Attack,
        Decay
    };

    double sampleRate = 44100.0;
    double attackTime = 0.0005; // seconds
    double decayTime = 0.22;    // seconds
    double curve = 0.88;

    double output = 0.0;
    double startLevel = 0.0;
    double phase = 0.0;
    Stage stage = Stage::Idle;

    void prepare (double rate) noexcept
    {
        sampleRate = safeSampleRate (rate);
        reset();
    }

    void reset() noexcept
    {
        stage = Stage::Idle;
        output = 0.0;
        startLevel = 0.0;
        phase = 0.0;
    }

    void retrigger() noexcept
    {
        startLevel = output;
        phase = 0.0;
        stage = Stage::Attack;
    }

    // Inlined into the render loop, which calls it four times per sample (an idle stage is
    // cheaper than the call); the rare curve update stays out of line.
    [[gnu::always_inline]] float getNextSample() noexcept
    {
        if (stage == Stage::Idle)
        {
            output = 0.0;
        }
        else if (stage == Stage::Attack)
        {
            phase += attackIncrement.of (attackTime, sampleRate);
            if (phase >= 1.0)
            {
                output = 1.0;
                startLevel = 1.0;
                phase = 0.0;
                stage = Stage::Decay;
            }
            else
            {
                const double ka = -(4.5 + 5.5 * curve);
                const double c = clampOrLow (phase, 0.0, 1.0);
                const auto& ends = curveEnds();
                const double e = ends.attack;
                const double shape = 1.0 - e > 1e-12 ? KVFastMath::quotient (1.0 - KVFastMath::exp (ka * c), 1.0 - e,
                                                                             ends.inverseAttackSpan)
                                                     : c;
                output = startLevel + (1.0 - startLevel) * shape;
            }
        }
        else
        {
            phase += decayIncrement.of (decayTime, sampleRate);
            if (phase >= 1.0)
            {
                stage = Stage::Idle;
                output = 0.0;
            }
            else
            {
                const double kd = -(4.0 + 5.0 * curve);
                const double c = clampOrLow (phase, 0.0, 1.0);
                const auto& ends = curveEnds();
                const double e = ends.decay;
                const double f = 1.0 - e > 1e-12 ? clampOrLow (KVFastMath::quotient (KVFastMath::exp (kd * c) - e,
                                                                                     1.0 - e, ends.inverseDecaySpan),
                                                               0.0, 1.0)
                                                 : 1.0 - c;
                output = f * startLevel;
            }
        }

        output = clampOrLow (output, 0.0, 1.0);
        return static_cast<float> (output);
    }

    // A stage lasts at least one sample; a NaN time also ends its stage after one sample
    // instead of freezing the phase at NaN.
    static double phaseIncrement (double seconds, double rate) noexcept
    {
        const double samples = seconds * rate;
        return samples > 1.0 ? 1.0 / samples : 1.0;
    }

    // The increment of the last stage time and rate, kept: the times change at most per
    // call or when a modulation moves, so the division runs rarely.
    struct StageIncrement
    {
        double seconds = 0.0, rate = 0.0, increment = 1.0;
        double of (double newSeconds, double newRate) noexcept
        {
            if (!(newSeconds == seconds && newRate == rate)) // NaN never matches: computed afresh
            {
                seconds = newSeconds;
                rate = newRate;
                increment = phaseIncrement (newSeconds, newRate);
            }
            return increment;
        }
    };

    // e^ka and e^kd of the two stage curves and the reciprocals of 1 - e^ka and 1 - e^kd
    // (the approximated path multiplies by them instead of dividing every sample); they
    // depend only on the curve and the math policy, so they are computed again only when
    // one of them changes.
    struct CurveEnds
    {
        double attack = 0.0, decay = 0.0;
        double inverseAttackSpan = 1.0, inverseDecaySpan = 1.0;
    };
    const CurveEnds& curveEnds() noexcept
    {
        if (!(curve == endsCurve && KVFastMath::useStandardFunctions == endsStandard))
            updateCurveEnds();
        return ends;
    }
    void updateCurveEnds() noexcept
    {
        endsCurve = curve;
        endsStandard = KVFastMath::useStandardFunctions;
        ends.attack = KVFastMath::exp (-(4.5 + 5.5 * curve));
        ends.decay = KVFastMath::exp (-(4.0 + 5.0 * curve));
        ends.inverseAttackSpan = 1.0 / (1.0 - ends.attack);
        ends.inverseDecaySpan = 1.0 / (1.0 - ends.decay);
    }

    StageIncrement attackIncrement, decayIncrement;
    CurveEnds ends;
    double endsCurve = HUGE_VAL;
    bool endsStandard = false;
};
