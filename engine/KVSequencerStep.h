#pragma once

#include "engine/KVEngineMath.h"

#include <algorithm>
#include <array>

// What the selected sequencer step means for the voice: the pitch row's value,
// its pitch offset in semitones per oscillator (routed by "SEQ Pitch Mod"), and
// the velocity row's value read at the same index. Pure functions of the step
// values; the engine keeps the result and shows the index on the step LEDs.
struct KVSequencerStep
{
    static constexpr float semitoneSpan = 60.0f;

    float pitchValue = 0.0f;
    std::array<float, 2> pitchOffset{};
    float velocity = 1.0f;

    // The step index a request selects: a negative index is step 0, one beyond the
    // sequence length its last step.
    static int clampIndex (int index, int sequenceLength) noexcept
    {
        const int length = std::clamp (sequenceLength, 1, 8);
        return index < 0 ? 0 : std::min (index, length - 1);
    }

    // "SEQ Pitch Mod": 0 "VCO1&2" (and below) to both oscillators, 1 "OFF" to
    // neither, 2 "VCO2" (and above) to VCO2 only.
    static std::array<float, 2> routePitch (float semitones, int seqPitchMod) noexcept
    {
        if (seqPitchMod <= 0)
            return {semitones, semitones};
        if (seqPitchMod == 1)
            return {0.0f, 0.0f};
        return {0.0f, semitones};
    }

    // A step value of -1..1 spans +-60 semitones, rounded to whole semitones.
    static float stepSemitones (float stepValue) noexcept
    {
        const float scaled = clampFinite (stepValue, -1.0f, 1.0f, 0.0f) * semitoneSpan;
        return (float)std::clamp (roundHalfEven ((double)scaled), -60.0, 60.0);
    }

    static KVSequencerStep fromValues (float pitchStepValue, int velocityStepValue, int seqPitchMod) noexcept
    {
        KVSequencerStep step;
        step.pitchValue = pitchStepValue;
        step.pitchOffset = routePitch (stepSemitones (pitchStepValue), seqPitchMod);
        step.velocity = (float)std::clamp (velocityStepValue, 1, 127) / 127.0f;
        return step;
    }
};
