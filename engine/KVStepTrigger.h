#pragma once

#include "engine/KVEngineMath.h"
#include "engine/KVGlide.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

// What the step trigger needs to know about one step the clock has advanced to.
struct KVStepInputs
{
    int index = 0;                         // the new step, 0..7
    int previous = 0;                      // the step selected before it, 0..7
    bool previousSlide = false;            // the previous step's slide switch
    std::array<float, 2> oldPitchOffset{}; // per oscillator, before the step was selected
    std::array<float, 2> newPitchOffset{}; // per oscillator, after
    int probability = 100;                 // percent
    int ratchet = 1;                       // hits within the step's sixteenth, 1..4
    double bpm = 120.0;
};

// Decides whether a sequencer step strikes the voice: the per-step probability test
// (its own xorshift generator, so the draw sequence restarts with the sequencer),
// the slide glide from the previous step's pitch, and up to three extra ratchet hits
// spread evenly over the sixteenth. It does not open the gate or set the hit level
// itself: `triggerStep` and `tickRatchet` report a hit and the caller sounds it.
struct KVStepTrigger
{
    static constexpr uint32_t probabilitySeed = 0x3c5e9a17u;
    static constexpr double slideFractionOfSixteenth = 0.82;
    static constexpr double maxSlideSeconds = 0.5;

    uint32_t probabilityRngState = probabilitySeed;
    int ratchetRemaining = 0;
    int ratchetCountdown = 0;
    int ratchetInterval = 1;
    bool sequencerStarted = false;
    std::array<KVGlide, 2> glide{};

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = safeSampleRate (newSampleRate);
        restart();
    }

    // Back to the sequencer's start: same draw sequence again, no ratchet, no glide.
    void restart() noexcept
    {
        interrupt();
        probabilityRngState = probabilitySeed;
        ratchetInterval = 1;
    }

    // The host jumped to a new position: pending sub-hits and glides stop, and the next
    // step cannot slide from the old one; the draw sequence carries on.
    void interrupt() noexcept
    {
        ratchetRemaining = 0;
        ratchetCountdown = 0;
        sequencerStarted = false;
        glide[0].setImmediate (0.0f);
        glide[1].setImmediate (0.0f);
    }

    // The slide of 0.82 sixteenth notes, at most half a second, in samples.
    int slideLength (double bpm) const noexcept
    {
        const double seconds = std::clamp (60.0 / clampTempo (bpm, 20.0, 3000.0) * 0.25 * slideFractionOfSixteenth,
                                           0.001, maxSlideSeconds);
        return (int)std::floor (seconds * sampleRate);
    }

    // Samples between the hits of a ratchet of r within one sixteenth note.
    int ratchetSpacing (double bpm, int ratchet) const noexcept
    {
        const int r = std::clamp (ratchet, 1, 4);
        const double samples = roundHalfEven (60.0 / clampTempo (bpm, 20.0, 3000.0) * sampleRate * 0.25 / r);
        return (int)std::clamp (samples, 1.0, 1.0e9);
    }

    // The probability test; 0 and 100 percent decide without drawing.
    bool passesProbability (int percent) noexcept
    {
        const int p = std::clamp (percent, 0, 100);
        if (p == 0)
            return false;
        if (p == 100)
            return true;
        probabilityRngState = xorshift32 (probabilityRngState);
        return probabilityRngState % 100u < (uint32_t)p;
    }

    // A step the clock advanced to, after the engine has selected it (the new
    // pitch offsets are known). Returns true when the step is a hit.
    [[nodiscard]] bool triggerStep (const KVStepInputs& step) noexcept
    {
        // A new step cancels the sub-hits of the previous one.
        ratchetRemaining = 0;
        ratchetCountdown = 0;

        if (sequencerStarted && step.previousSlide && step.index != step.previous)
        {
            const int length = slideLength (step.bpm);
            for (size_t v = 0; v < 2; ++v)
                glide[v].start (step.oldPitchOffset[v] - step.newPitchOffset[v], length);
        }
        else
        {
            glide[0].setImmediate (0.0f);
            glide[1].setImmediate (0.0f);
        }
        sequencerStarted = true;

        if (!passesProbability (step.probability))
            return false;

        const int r = std::clamp (step.ratchet, 1, 4);
        if (r > 1)
        {
            ratchetInterval = ratchetSpacing (step.bpm, r);
            ratchetRemaining = r - 1;
            // The countdown also runs in the hit's own sample, so it starts one
            // higher: the sub-hits then fall exactly one spacing apart.
            ratchetCountdown = ratchetInterval + 1;
        }
        return true;
    }

    // Once per sample, after the clock; true when a ratchet sub-hit sounds now.
    [[nodiscard]] bool tickRatchet() noexcept
    {
        if (ratchetRemaining <= 0)
            return false;
        if (--ratchetCountdown > 0)
            return false;
        --ratchetRemaining;
        if (ratchetRemaining > 0)
            ratchetCountdown = ratchetInterval;
        return true;
    }

private:
    double sampleRate = 44100.0;
};
