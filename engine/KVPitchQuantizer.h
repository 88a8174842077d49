#pragma once

#include "engine/KVEngineMath.h"
#include "engine/KVFastMath.h"

#include <algorithm>
#include <array>
#include <cmath>

// A scale as semitones above its root, ascending.
struct KVScaleDegrees
{
    std::array<int, 12> degrees{};
    int count = 0;
};

// "quantize_mode" 1..7; entry 0 ("Off") is never searched.
inline constexpr std::array<KVScaleDegrees, 8> scaleDegreeTables{{
    {{}, 0},
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12},
    {{0, 2, 4, 5, 7, 9, 11}, 7},
    {{0, 2, 3, 5, 7, 8, 10}, 7},
    {{0, 2, 3, 5, 7, 9, 10}, 7},
    {{0, 1, 3, 5, 7, 8, 10}, 7},
    {{0, 2, 4, 6, 7, 9, 11}, 7},
    {{0, 2, 4, 5, 7, 9, 10}, 7},
}};

// The scale notes span the octaves -2 .. 12 around the root (-24 .. 144 semitones).
inline constexpr int lowestScaleOctave = -2;
inline constexpr int highestScaleOctave = 12;

// The scale note nearest to a target note number. Ties go to the lower note; a
// target beyond the scale's span snaps to its lowest or highest note. Only the
// target's own octave and the one above are searched: every scale holds its root,
// so no note below the target's octave can be nearer than that octave's root.
inline double nearestScaleNote (double target, int root, const KVScaleDegrees& scale) noexcept
{
    const int r = ((root % 12) + 12) % 12;
    if (scale.count <= 0)
        return target;

    // A target that is not a number keeps the first candidate, as a full search would.
    int octave = lowestScaleOctave;
    if (std::isinf (target) && target > 0.0)
        return scale.degrees[(size_t)scale.count - 1] + 12.0 * highestScaleOctave + r;
    if (std::isfinite (target))
        octave =
            (int)std::clamp (std::floor ((target - r) / 12.0), (double)lowestScaleOctave, (double)highestScaleOctave);

    const int firstOctave = octave;
    const int lastOctave = std::min (octave + 1, highestScaleOctave);
    double best = scale.degrees[0] + 12.0 * firstOctave + r;
    double bestDistance = std::abs (best - target);
    for (int o = firstOctave; o <= lastOctave; ++o)
    {
        for (int d = 0; d < scale.count; ++d)
        {
            const double candidate = scale.degrees[(size_t)d] + 12.0 * o + r;
            const double distance = std::abs (candidate - target);
            if (distance < bestDistance)
            {
                best = candidate;
                bestDistance = distance;
            }
        }
    }
    return best;
}

// The frequency ratio that moves a note by an offset in semitones, snapped to the
// scale of the mode (0 "Off" passes fractional offsets, above 7 acts as 7).
inline double quantizedPitchRatio (int note, float offset, int root, int mode) noexcept
{
    const double semitones = std::isfinite (offset) ? (double)offset : 0.0;
    if (mode <= 0)
        return std::exp2 (semitones / 12.0);

    const int n = std::clamp (note, 0, 127);
    const double q = nearestScaleNote (n + semitones, root, scaleDegreeTables[(size_t)std::min (mode, 7)]);
    return std::exp2 ((q - n) / 12.0);
}

// The note number the pitch is built on: the held note, or with none held the note
// of the last frequency (so a released note keeps its pitch).
inline int pitchNoteNumber (int heldNote, double noteFrequency) noexcept
{
    if (heldNote >= 0)
        return heldNote;
    const double frequency = std::isfinite (noteFrequency) ? std::max (noteFrequency, 1.0) : 440.0;
    return (int)std::clamp (roundHalfEven (12.0 * std::log2 (frequency / 440.0) + 69.0), 0.0, 127.0);
}

inline double clampOscillatorFrequency (double hz) noexcept
{
    return clampFinite (hz, 1.0, 20000.0, 1.0);
}

// The static pitch of one oscillator: the note frequency moved by the quantized ratio.
inline double staticOscillatorFrequency (double noteFrequency, double ratio) noexcept
{
    return clampOscillatorFrequency (noteFrequency * ratio);
}

// The per-sample terms that bypass the quantizer, all in semitones except the
// amounts, which are clamped to 0..1 and act squared.
struct KVPitchModulation
{
    float glide = 0.0f;           // slide glide offset
    float envelopeAmount = 0.0f;  // pitch-envelope amount (smoother + its destination)
    float envelope = 0.0f;        // pitch-envelope output, 0..1
    float pitchModulation = 0.0f; // pitch destination sum, +-1 is +-12 semitones
    float fmAmount = 0.0f;        // VCO2 only: FM amount (smoother + its destination)
    float fmInput = 0.0f;         // VCO2 only: VCO1's output of this sample
};

// The pitch law of one oscillator: the quantized pitch, then a pitch envelope of
// up to 60 semitones, the patch pitch term, the glide and exponential FM of up to
// +-30 semitones, clamped to 1..20000 Hz.
inline double modulatedOscillatorFrequency (double noteFrequency, double ratio, const KVPitchModulation& m) noexcept
{
    const double a = clampFinite (m.envelopeAmount, 0.0f, 1.0f, 0.0f);
    const double f = clampFinite (m.fmAmount, 0.0f, 1.0f, 0.0f);
    const double semitones = f * f * m.fmInput * 30.0 + a * a * m.envelope * 60.0 + 12.0 * m.pitchModulation + m.glide;
    return clampOscillatorFrequency (noteFrequency * ratio *
                                     KVFastMath::exp2 (KVFastMath::quotient (semitones, 12.0, 1.0 / 12.0)));
}

// VCO2 follows VCO1's wraps while the hard-sync switch is on or its destination sum reaches 0.5.
inline bool hardSyncActive (int hardSyncSetting, float hardSyncSum) noexcept
{
    return hardSyncSetting > 0 || hardSyncSum >= 0.5f;
}

// One oscillator's quantizer with its last answer kept: the render loop asks every
// sample, but the scale search and the ratio are recomputed only when the note,
// the offset, the root or the mode has changed.
struct KVPitchQuantizer
{
    double ratio (int note, float offset, int root, int mode) noexcept
    {
        if (!valid || note != lastNote || offset != lastOffset || root != lastRoot || mode != lastMode)
        {
            lastRatio = quantizedPitchRatio (note, offset, root, mode);
            lastNote = note;
            lastOffset = offset;
            lastRoot = root;
            lastMode = mode;
            valid = std::isfinite (offset);
        }
        return lastRatio;
    }

    void reset() noexcept { valid = false; }

private:
    bool valid = false;
    int lastNote = 0;
    float lastOffset = 0.0f;
    int lastRoot = 0;
    int lastMode = 0;
    double lastRatio = 1.0;
};
