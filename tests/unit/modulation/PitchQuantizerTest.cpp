/*
 * Checks the engine's pitch helpers against worked values. A brute-force reference checks the
 * narrowed nearest-scale-note search, and each scale table is checked by where every semitone of
 * one octave lands. The cached quantizer must agree with the plain function after every change of
 * input. The remaining tests pin the clamping and not-a-number handling of the frequency laws and
 * of the sequencer step conversion.
 */
#include "engine/KVPitchQuantizer.h"
#include "engine/KVSequencerStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The plain search over every candidate, octave by octave: the reference the
// narrowed search must agree with.
double referenceNearestScaleNote (double target, int root, const KVScaleDegrees& scale)
{
    // Folds any root into 0..11: root -13 gives (-1 + 12) % 12 = 11, where a plain % would leave
    // it negative.
    const int r = ((root % 12) + 12) % 12;
    bool found = false;
    double best = 0.0, bestDistance = 0.0;
    // For root 0 in the chromatic table the highest candidate is 12 x 12 + 11 = 155, the ceiling
    // the infinite-target check below expects.
    for (int o = -2; o <= 12; ++o)
        for (int d = 0; d < scale.count; ++d)
        {
            const double candidate = scale.degrees[(size_t)d] + 12.0 * o + r;
            const double distance = std::abs (candidate - target);
            // The first candidate is taken unconditionally and later ones only when strictly
            // closer, so a tie keeps the one scanned first. A NaN or infinite distance never
            // compares smaller, which leaves that first candidate as the answer.
            if (!found || distance < bestDistance)
            {
                best = candidate;
                bestDistance = distance;
                found = true;
            }
        }
    return best;
}

// Turns the ratio back into a semitone shift: a ratio of 2^(2/12) gives log2 = 1/6, times 12 = 2,
// so the note moves up two.
int quantizedNote (int note, float offset, int root, int mode)
{
    return note + (int)std::lround (12.0 * std::log2 (quantizedPitchRatio (note, offset, root, mode)));
}
} // namespace

TEST (PitchQuantizer, NarrowSearchAgreesWithTheFullSearch)
{
    // Steps of 0.125 land exactly on semitone midpoints, where the tie rule decides. Roots from
    // -13 to 25 exercise the wrap on both sides, and targets from -40 to 175 run past both ends of
    // the candidate range.
    for (int mode = 1; mode <= 7; ++mode)
        for (int root = -13; root <= 25; ++root)
            for (double target = -40.0; target <= 175.0; target += 0.125)
                ASSERT_EQ (nearestScaleNote (target, root, scaleDegreeTables[(size_t)mode]),
                           referenceNearestScaleNote (target, root, scaleDegreeTables[(size_t)mode]))
                    << "mode " << mode << " root " << root << " target " << target;

    // For NaN and both huge values the reference keeps its first candidate, and the narrowed
    // search must do the same.
    for (double odd : {std::nan (""), -1.0e9, 1.0e9, -HUGE_VAL})
        EXPECT_EQ (nearestScaleNote (odd, 3, scaleDegreeTables[2]),
                   referenceNearestScaleNote (odd, 3, scaleDegreeTables[2]))
            << odd;
    // At +infinity every distance is infinite, so the reference would return its lowest candidate.
    // The narrowed search is instead held to the top one, 155, which is why this case is checked
    // on its own.
    EXPECT_EQ (nearestScaleNote (HUGE_VAL, 0, scaleDegreeTables[1]), 155.0);
}

TEST (PitchQuantizer, ScaleMapsOverAnOctave)
{
    // One expected landing per input note 60..71, quantized with a zero offset.
    struct Row
    {
        int mode, root;
        std::vector<int> notes; // where 60, 61, .., 71 land
    };
    // Mode 1 leaves every note alone. With root 11 in mode 2, note 60 sits between 59 and 61, both
    // in the scale, and the tie goes down to 59.
    const std::vector<Row> rows{
        {1, 0, {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71}},
        {2, 0, {60, 60, 62, 62, 64, 65, 65, 67, 67, 69, 69, 71}},
        {3, 0, {60, 60, 62, 63, 63, 65, 65, 67, 68, 68, 70, 70}},
        {4, 0, {60, 60, 62, 63, 63, 65, 65, 67, 67, 69, 70, 70}},
        {5, 0, {60, 61, 61, 63, 63, 65, 65, 67, 68, 68, 70, 70}},
        {6, 0, {60, 60, 62, 62, 64, 64, 66, 67, 67, 69, 69, 71}},
        {7, 0, {60, 60, 62, 62, 64, 65, 65, 67, 67, 69, 70, 70}},
        {3, 2, {60, 60, 62, 62, 64, 65, 65, 67, 67, 69, 70, 70}},  // D minor: D E F G A Bb C
        {2, 7, {60, 60, 62, 62, 64, 64, 66, 67, 67, 69, 69, 71}},  // G major: G A B C D E F#
        {2, 11, {59, 61, 61, 63, 64, 64, 66, 66, 68, 68, 70, 71}}, // B major
        {6, 9, {59, 61, 61, 63, 64, 64, 66, 66, 68, 69, 69, 71}},  // A lydian
    };
    for (const auto& row : rows)
    {
        std::vector<int> notes;
        for (int n = 60; n < 72; ++n)
            notes.push_back (quantizedNote (n, 0.0f, row.root, row.mode));
        EXPECT_EQ (notes, row.notes) << "mode " << row.mode << " root " << row.root;
    }
}

TEST (PitchQuantizer, OffsetsSnapAndOffPassesThem)
{
    // 60 + 1.0 = 61 is equidistant from 60 and 62, and the expected ratio of 1 shows the tie
    // resolves downward.
    EXPECT_EQ (quantizedPitchRatio (60, 1.0f, 0, 2), 1.0);                           // Major: 61 ties, goes down to 60
    EXPECT_EQ (quantizedPitchRatio (60, 0.48f, 0, 1), 1.0);                          // chromatic: 0.48 stays
    EXPECT_DOUBLE_EQ (quantizedPitchRatio (60, 0.6f, 0, 1), std::exp2 (1.0 / 12.0)); // 0.6 moves up a semitone
    // Mode 0 and negative modes pass the offset through unquantized, as 2^(0.3/12).
    EXPECT_DOUBLE_EQ (quantizedPitchRatio (60, 0.3f, 0, 0), std::exp2 (0.3f / 12.0));
    EXPECT_DOUBLE_EQ (quantizedPitchRatio (60, 0.3f, 0, -2), std::exp2 (0.3f / 12.0));
    EXPECT_EQ (quantizedPitchRatio (60, 0.0f, 0, 12), quantizedPitchRatio (60, 0.0f, 0, 7)); // above 7 acts as 7
    EXPECT_DOUBLE_EQ (quantizedPitchRatio (200, 0.0f, 0, 1), std::exp2 (0.0));          // note clamped to 127 first
    // 127 + 60 = 187 is limited to 155, and 155 - 127 = 28 semitones gives the expected ratio.
    EXPECT_DOUBLE_EQ (quantizedPitchRatio (127, 60.0f, 0, 1), std::exp2 (28.0 / 12.0)); // beyond the top: 155
    // A NaN offset in a scale and an infinite offset with quantizing off both leave the pitch
    // unchanged.
    EXPECT_EQ (quantizedPitchRatio (60, std::nanf (""), 0, 2), 1.0);
    EXPECT_EQ (quantizedPitchRatio (60, HUGE_VALF, 0, 0), 1.0);
}

TEST (PitchQuantizer, NoteNumberFromTheHeldNoteOrTheLastFrequency)
{
    // A held note of 0 or more wins regardless of frequency. With -1 the frequency is used
    // instead, 69 + 12 log2(f / 440): 440 Hz gives 69, 0 Hz clamps to 0, 1 MHz to 127, and NaN
    // falls back to 69.
    EXPECT_EQ (pitchNoteNumber (45, 1000.0), 45);
    EXPECT_EQ (pitchNoteNumber (-1, 261.625565), 60);
    EXPECT_EQ (pitchNoteNumber (-1, 440.0), 69);
    EXPECT_EQ (pitchNoteNumber (-1, 0.0), 0);
    EXPECT_EQ (pitchNoteNumber (-1, 1.0e6), 127);
    EXPECT_EQ (pitchNoteNumber (-1, 440.0 * std::exp2 (0.5 / 12.0)), 70); // 69.5 rounds to even
    EXPECT_EQ (pitchNoteNumber (-1, 440.0 * std::exp2 (-0.5 / 12.0)), 68);
    EXPECT_EQ (pitchNoteNumber (-1, std::nan ("")), 69);
}

TEST (PitchQuantizer, CacheAnswersLikeTheFunctionAndFollowsEveryInput)
{
    // One cache is reused across all rows, so each answer follows the previous row's inputs. Rows
    // repeat or change one input at a time (note, offset, root, mode, NaN), so a stale cached
    // answer would mismatch.
    KVPitchQuantizer cache;
    struct Row
    {
        int note;
        float offset;
        int root, mode;
    };
    const std::vector<Row> rows{
        {60, 1, 0, 2},    {60, 1, 0, 2},    {61, 1, 0, 2},    {61, 1.5f, 0, 2},           {61, 1.5f, 4, 2},
        {61, 1.5f, 4, 3}, {61, 1.5f, 4, 0}, {61, 1.5f, 4, 0}, {61, std::nanf (""), 4, 3}, {61, 2.0f, 4, 3}};
    for (const auto& row : rows)
        EXPECT_EQ (cache.ratio (row.note, row.offset, row.root, row.mode),
                   quantizedPitchRatio (row.note, row.offset, row.root, row.mode))
            << row.note << " " << row.offset << " " << row.root << " " << row.mode;
}

TEST (PitchLaw, StaticAndModulatedFrequencies)
{
    // 440 x 2 = 880. Results are clamped to 20000 above and 1 below, and a NaN base frequency
    // gives 1.
    EXPECT_DOUBLE_EQ (staticOscillatorFrequency (440.0, 2.0), 880.0);
    EXPECT_EQ (staticOscillatorFrequency (440.0, 100.0), 20000.0);
    EXPECT_EQ (staticOscillatorFrequency (0.1, 1.0), 1.0);
    EXPECT_EQ (staticOscillatorFrequency (std::nan (""), 1.0), 1.0);

    KVPitchModulation m;
    // A default-constructed modulation leaves the frequency unchanged.
    EXPECT_DOUBLE_EQ (modulatedOscillatorFrequency (220.0, 1.0, m), 220.0);
    m.pitchModulation = 1.0f; // +12 semitones
    EXPECT_DOUBLE_EQ (modulatedOscillatorFrequency (220.0, 1.0, m), 440.0);
    m = {};
    m.envelopeAmount = 0.5f; // squared: 0.25 x 60 = 15 semitones at the peak
    m.envelope = 1.0f;
    EXPECT_NEAR (modulatedOscillatorFrequency (100.0, 1.0, m), 100.0 * std::exp2 (15.0 / 12.0), 1e-9);
    m.envelopeAmount = 7.0f; // clamped to 1: 60 semitones
    EXPECT_NEAR (modulatedOscillatorFrequency (100.0, 1.0, m), 3200.0, 1e-9);
    m = {};
    m.fmAmount = 1.0f;
    m.fmInput = -1.0f; // -30 semitones
    m.glide = 6.0f;
    // The expected -24 semitones is the -30 of full negative FM plus the 6 of glide.
    EXPECT_NEAR (modulatedOscillatorFrequency (1000.0, 1.0, m), 1000.0 * std::exp2 (-24.0 / 12.0), 1e-9);
    m.pitchModulation = std::nanf ("");
    // One NaN input drives the result to 1, the same floor as a NaN base.
    EXPECT_EQ (modulatedOscillatorFrequency (1000.0, 1.0, m), 1.0);

    // Sync is on when the first argument is nonzero or the second reaches 0.5; 0.49 stays off.
    EXPECT_TRUE (hardSyncActive (1, 0.0f));
    EXPECT_TRUE (hardSyncActive (0, 0.5f));
    EXPECT_FALSE (hardSyncActive (0, 0.49f));
}

TEST (SequencerStep, StepValuesBecomePitchAndVelocity)
{
    struct Row
    {
        float value;
        int mod;
        std::array<float, 2> offsets;
    };
    // The value times 60 is rounded to semitones (0.25 gives 15, 3.0 is capped at 60). Mod 0
    // applies it to both offsets, 1 to neither, and 2 only to the second. Mod 9 acts as 2 and -3
    // as 0, and NaN gives no offset.
    for (const auto& row :
         {Row{0.25f, 0, {15, 15}}, Row{-0.2f, 0, {-12, -12}}, Row{0.4f, 1, {0, 0}}, Row{0.4f, 2, {0, 24}},
          Row{0.4f, 9, {0, 24}}, Row{0.4f, -3, {24, 24}}, Row{3.0f, 0, {60, 60}}, Row{0.0083333f, 0, {0, 0}},
          Row{0.025f, 0, {2, 2}}, Row{std::nanf (""), 0, {0, 0}}})
    {
        const auto step = KVSequencerStep::fromValues (row.value, 64, row.mod);
        EXPECT_EQ (step.pitchOffset, row.offsets) << row.value << " mod " << row.mod;
    }
    // 0.025 x 60 = 1.5 in floats rounds to even (2); 0.0083333 x 60 ~ 0.5 rounds to 0.
    EXPECT_EQ (KVSequencerStep::stepSemitones (-0.025f), -2.0f);
    // Velocity is the given value over 127, held between 1/127 and 1, so 0 still sounds and 300
    // caps at 1.
    EXPECT_EQ (KVSequencerStep::fromValues (0.1f, 127, 0).velocity, 1.0f);
    EXPECT_EQ (KVSequencerStep::fromValues (0.1f, 0, 0).velocity, 1.0f / 127.0f);
    EXPECT_EQ (KVSequencerStep::fromValues (0.1f, 300, 0).velocity, 1.0f);
    // The raw step value is kept alongside the derived offsets.
    EXPECT_EQ (KVSequencerStep::fromValues (0.1f, 0, 0).pitchValue, 0.1f);

    // Clamps into 0..size-1, and a size of 0 yields 0 rather than -1.
    EXPECT_EQ (KVSequencerStep::clampIndex (-2, 8), 0);
    EXPECT_EQ (KVSequencerStep::clampIndex (6, 4), 3);
    EXPECT_EQ (KVSequencerStep::clampIndex (6, 0), 0);
    EXPECT_EQ (KVSequencerStep::clampIndex (7, 12), 7);
}
