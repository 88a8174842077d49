// The sequencer's step and range texts, as the step knobs and range labels show them.

#include "editor/KVSequencerTexts.h"

#include <gtest/gtest.h>

#include <limits>

// Each row pairs a stored pitch step with its label. The step is a fraction of the ±60 semitone
// span, so 0.12 × 60 = 7.2 shows as +7 and -0.2 × 60 shows as -12. Values past ±1 stop at ±60, and
// NaN shows as 0.
TEST (SequencerTexts, PitchStepsShowSignedWholeSemitones)
{
    const struct
    {
        double value;
        const char* text;
    } rows[] = {
        {7.0 / 60.0, "+7 st"},
        {0.12, "+7 st"}, // what the parameter's 0.01 grid stores for +7 st
        {0.0, "0 st"},
        {-0.2, "-12 st"},
        {1.0, "+60 st"},
        {-1.0, "-60 st"},
        {7.0, "+60 st"}, // beyond the range, clamped
        {std::numeric_limits<double>::quiet_NaN(), "0 st"},
    };
    for (const auto& row : rows)
        EXPECT_EQ (KVSequencerTexts::pitchStepText (row.value), row.text) << row.value;
}

// Velocities are shown as whole numbers. Both half-way rows land on 64 (63.5 and 64.5), so halves
// are not all rounded up.
TEST (SequencerTexts, VelocityStepsShowPlainWholeNumbers)
{
    const struct
    {
        double value;
        const char* text;
    } rows[] = {{100.0, "100"}, {1.0, "1"}, {127.0, "127"}, {63.5, "64"}, {64.5, "64"}};
    for (const auto& row : rows)
        EXPECT_EQ (KVSequencerTexts::velocityStepText (row.value), row.text) << row.value;
}

// Only pitch bounds carry a sign, and zero is never signed. Velocity ranges show neither a sign
// nor a unit.
TEST (SequencerTexts, RangeLabelsSignOnlyPitches)
{
    EXPECT_EQ (KVSequencerTexts::pitchRangeText (-12, 12), "-12 ... +12 st");
    EXPECT_EQ (KVSequencerTexts::pitchRangeText (0, 7), "0 ... +7 st");
    EXPECT_EQ (KVSequencerTexts::pitchRangeText (-60, -59), "-60 ... -59 st");
    EXPECT_EQ (KVSequencerTexts::velocityRangeText (1, 127), "1 ... 127");
    EXPECT_EQ (KVSequencerTexts::velocityRangeText (64, 65), "64 ... 65");
}
