/*
 * Exercises the rhythm clock, which drives two step sequencers from eight rhythm dividers, in
 * free-running, host-synced, manual and seek modes. The helpers build step orders from the static
 * computeStepIndex, advance a clock a set number of times, or run a fresh free clock sample by
 * sample and record where a chosen rhythm ticks. Tests read the clock's public state (currentStep,
 * stepCounter, sequenceStarted, rhythmPhases, rhythmTickIndices, positionsDerived) directly. They
 * therefore pin what rewind, seek, length and direction changes must leave behind, not only what
 * the ticks report.
 */
#include "engine/KVRhythmClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Clock = KVRhythmClock;

// Step indices for counters 0..count-1, taken from the pure static function with no clock state
// involved.
std::vector<int> stepOrder (int direction, int length, int sequencer, int count)
{
    std::vector<int> steps;
    for (int c = 0; c < count; ++c)
        steps.push_back (Clock::computeStepIndex (direction, c, length, sequencer));
    return steps;
}

// Expected orders come from repeating one cycle; the cycle must not be empty, or the modulo
// divides by zero.
std::vector<int> repeatPattern (const std::vector<int>& cycle, int count)
{
    std::vector<int> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back (cycle[(size_t)i % cycle.size()]);
    return steps;
}

// The steps a sequencer plays when the clock advances it `count` times from a rewind.
std::vector<int> playedSteps (Clock& clock, int count, int sequencer = 0)
{
    std::vector<int> steps;
    for (int i = 0; i < count; ++i)
    {
        KVClockTick tick;
        // Only the chosen sequencer's flag is set, so the other sequencer's counter and step stay
        // put between calls.
        clock.advanceSequencers (sequencer == 0, sequencer == 1, tick);
        steps.push_back (sequencer == 0 ? tick.seq1Step : tick.seq2Step);
    }
    return steps;
}

std::vector<int64_t> freeTickSamples (double bpm, double sampleRate, int64_t numSamples, int rhythm = 0)
{
    // Each call uses a fresh clock, prepared with the rate before the rewind, and keeps it running
    // for every sample.
    Clock clock;
    clock.prepare (sampleRate);
    clock.rewind();
    std::vector<int64_t> ticks;
    for (int64_t s = 0; s < numSamples; ++s)
        if (clock.tickFree (true, bpm, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2)
                .rhythmTicked[(size_t)rhythm])
            ticks.push_back (s);
    return ticks;
}
} // namespace

// The pendulum cycle has 2 x length - 2 entries: for length 5 it is 0 1 2 3 4 3 2 1. For lengths 1
// and 2 the way back is empty, leaving {0} and {0, 1}.
TEST (RhythmClockSteps, ForwardReverseAndPendulumForEveryLength)
{
    for (int length = 1; length <= 8; ++length)
    {
        std::vector<int> forward, reverse, pendulum;
        for (int i = 0; i < length; ++i)
        {
            forward.push_back (i);
            reverse.push_back (length - 1 - i);
        }
        for (int i = 0; i < length; ++i)
            pendulum.push_back (i);
        // The way back stops at 1 so neither end is played twice in a row.
        for (int i = length - 2; i >= 1; --i)
            pendulum.push_back (i);

        SCOPED_TRACE ("length " + std::to_string (length));
        EXPECT_EQ (stepOrder (Clock::forward, length, 0, 24), repeatPattern (forward, 24));
        EXPECT_EQ (stepOrder (Clock::reverse, length, 0, 24), repeatPattern (reverse, 24));
        EXPECT_EQ (stepOrder (Clock::pendulum, length, 0, 24), repeatPattern (pendulum, 24));
    }
}

TEST (RhythmClockSteps, PendulumOfFiveTurnsAtBothEnds)
{
    EXPECT_EQ (stepOrder (Clock::pendulum, 5, 0, 10), (std::vector<int>{0, 1, 2, 3, 4, 3, 2, 1, 0, 1}));
}

TEST (RhythmClockSteps, RandomOrderFollowsTheCounterHash)
{
    // Golden orders of the SplitMix64 finaliser over counter + key, per sequencer.
    struct Row
    {
        int sequencer;
        int length;
        std::vector<int> steps;
    };
    const std::vector<Row> rows{
        {0, 2, {1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 1, 1, 0}},
        {0, 3, {2, 2, 2, 1, 2, 0, 1, 0, 1, 2, 2, 1, 0, 0, 2, 0}},
        {0, 5, {4, 3, 0, 4, 0, 0, 1, 1, 1, 3, 1, 2, 3, 3, 4, 3}},
        {0, 8, {7, 7, 2, 6, 2, 2, 6, 3, 2, 5, 3, 4, 3, 3, 7, 2}},
        {1, 2, {0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 1, 0, 0, 1}},
        {1, 3, {2, 0, 1, 1, 0, 1, 0, 2, 1, 0, 2, 2, 2, 0, 1, 0}},
        {1, 5, {4, 2, 4, 4, 3, 1, 3, 1, 0, 1, 1, 4, 2, 4, 1, 2}},
        {1, 8, {6, 0, 1, 4, 3, 4, 0, 3, 3, 6, 1, 2, 7, 0, 4, 3}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE ("sequencer " + std::to_string (row.sequencer) + " length " + std::to_string (row.length));
        EXPECT_EQ (stepOrder (Clock::random, row.length, row.sequencer, 16), row.steps);
    }
    // With one step the random order can only ever give 0.
    EXPECT_EQ (stepOrder (Clock::random, 1, 0, 8), std::vector<int> (8, 0));
}

TEST (RhythmClockSteps, OutOfRangeInputsAreSafe)
{
    // A negative counter acts as 0, so reverse still starts on 7. A length above 8 acts as 8 (9 %
    // 8 = 1), and a length of 0 or below gives step 0.
    EXPECT_EQ (Clock::computeStepIndex (Clock::forward, -5, 8, 0), 0);
    EXPECT_EQ (Clock::computeStepIndex (Clock::reverse, -1, 8, 0), 7);
    EXPECT_EQ (Clock::computeStepIndex (Clock::forward, 9, 12, 0), 1); // length above 8 acts as 8
    EXPECT_EQ (Clock::computeStepIndex (Clock::reverse, 3, 0, 0), 0);
    EXPECT_EQ (Clock::computeStepIndex (Clock::pendulum, 3, -4, 0), 0);
    // An unknown direction gives step 0, and an unknown sequencer draws the same random order as
    // sequencer 0.
    EXPECT_EQ (Clock::computeStepIndex (7, 3, 8, 0), 0);
    EXPECT_EQ (Clock::computeStepIndex (Clock::random, 3, 8, 5), Clock::computeStepIndex (Clock::random, 3, 8, 0));
}

TEST (RhythmClockSteps, SequencersPlayTheirDirectionFromARewind)
{
    Clock clock;
    clock.setSequenceLengths (8, 5);
    clock.setSequenceDirections (Clock::reverse, Clock::pendulum);
    clock.rewind();
    // Right after a rewind the reverse sequencer already shows the step its first advance will
    // play.
    EXPECT_EQ (clock.currentStep[0], 7);
    EXPECT_EQ (playedSteps (clock, 9, 0), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0, 7}));
    // Sequencer 1 was untouched by the previous nine advances, so its pendulum still starts from
    // the rewind.
    EXPECT_EQ (playedSteps (clock, 9, 1), (std::vector<int>{0, 1, 2, 3, 4, 3, 2, 1, 0}));

    // A rewind replays the same random order.
    clock.setSequenceDirections (Clock::random, Clock::random);
    clock.rewind();
    const auto first = playedSteps (clock, 12);
    clock.rewind();
    EXPECT_EQ (playedSteps (clock, 12), first);
    // The random order depends only on the counter, so a rewound clock replays exactly what
    // computeStepIndex gives.
    EXPECT_EQ (first, stepOrder (Clock::random, 8, 0, 12));
}

TEST (RhythmClockSteps, ShorteningTheLengthRecomputesTheStepAtOnce)
{
    Clock clock;
    clock.rewind();
    // Seven advances play counters 0..6 and leave the counter at 7.
    playedSteps (clock, 7); // now on step 6, counter 7
    EXPECT_EQ (clock.currentStep[0], 6);
    clock.setSequenceLengths (4, 4);
    // The shown step is recomputed from the last played counter, 6, as 6 % 4 = 2. The next
    // advances play counters 7 and 8, giving 3 and 0.
    EXPECT_EQ (clock.currentStep[0], 2); // counter 6 in a length of 4
    EXPECT_FALSE (clock.positionsDerived);
    EXPECT_EQ (playedSteps (clock, 2), (std::vector<int>{3, 0}));

    // Lengths are clamped to 1..8 and directions to 0..3.
    clock.setSequenceLengths (0, 99);
    EXPECT_EQ (clock.sequenceLength[0], 1);
    EXPECT_EQ (clock.sequenceLength[1], 8);
    clock.setSequenceDirections (-3, 9);
    EXPECT_EQ (clock.sequenceDirection[0], 0);
    EXPECT_EQ (clock.sequenceDirection[1], 3);
}

TEST (RhythmClockSteps, AnUnchangedLengthOrDirectionKeepsTheDerivedPositions)
{
    Clock clock;
    // A seek marks the positions as derived from the host. Setting the lengths and directions the
    // clock already has keeps that mark, while any real change clears it.
    clock.seekToPosition (2.0, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2);
    clock.setSequenceLengths (8, 8);
    clock.setSequenceDirections (0, 0);
    EXPECT_TRUE (clock.positionsDerived);
    clock.setSequenceDirections (0, 1);
    EXPECT_FALSE (clock.positionsDerived);
}

TEST (RhythmClockManual, AdvanceOutOfARewindPlaysTheSecondStep)
{
    Clock clock;
    clock.rewind();
    // The return says which sequencers moved. Out of a rewind the step at 0 counts as already
    // played, so the first manual advance lands on step 1 with the counter at 2.
    EXPECT_EQ (clock.advanceManually (true, false), (std::array<bool, 2>{true, false}));
    EXPECT_EQ (clock.currentStep[0], 1);
    EXPECT_EQ (clock.stepCounter[0], 2);
    EXPECT_EQ (clock.currentStep[1], 0);
    EXPECT_FALSE (clock.sequenceStarted[1]);
    clock.advanceManually (true, true);
    EXPECT_EQ (clock.currentStep[0], 2);
    EXPECT_EQ (clock.currentStep[1], 1);

    // The clock then continues from there.
    KVClockTick tick;
    // A clocked advance after manual ones continues the same counter rather than restarting.
    clock.advanceSequencers (true, false, tick);
    EXPECT_EQ (tick.seq1Step, 3);
}

TEST (RhythmClockFree, TicksOnceASixteenthAfterAFullSixteenth)
{
    struct Row
    {
        double bpm, sampleRate;
    };
    for (const auto& row :
         {Row{120, 48000}, Row{90, 44100}, Row{174, 96000}, Row{20, 22050}, Row{3000, 48000}, Row{133.3, 44100}})
    {
        SCOPED_TRACE ("bpm " + std::to_string (row.bpm) + " rate " + std::to_string (row.sampleRate));
        // Samples per sixteenth: 120 BPM at 48 kHz gives 0.5 s / 4 x 48000 = 6000. Running 20.5
        // sixteenths must give exactly 20 ticks, none of them at sample 0.
        const double sixteenth = 60.0 / row.bpm / 4.0 * row.sampleRate;
        const auto ticks = freeTickSamples (row.bpm, row.sampleRate, (int64_t)(sixteenth * 20.5));
        ASSERT_EQ (ticks.size(), 20u);
        for (size_t i = 0; i < ticks.size(); ++i)
        {
            // Tick i + 1 falls on the sample where the phase reaches i + 1 sixteenths.
            const double ideal = (double)(i + 1) * sixteenth - 1.0;
            // The one-sample offset puts the first tick at 120 BPM and 48 kHz on sample 5999
            // rather than 6000.
            EXPECT_NEAR ((double)ticks[i], ideal, 1.0) << "tick " << i;
        }
    }
}

TEST (RhythmClockFree, OneHundredTwentyBpmAtFortyEightKiloHertzTicksEvery6000Samples)
{
    // 60001 samples hold ten 6000-sample sixteenths, the first ending on sample 5999.
    const auto ticks = freeTickSamples (120.0, 48000.0, 60001);
    ASSERT_EQ (ticks.size(), 10u);
    EXPECT_NEAR ((double)ticks[0], 5999.0, 1.0);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_NEAR ((double)(ticks[i] - ticks[i - 1]), 6000.0, 1.0);
}

TEST (RhythmClockFree, RhythmsDivideTheSixteenthAndTempoIsClamped)
{
    for (int rhythm = 0; rhythm < 8; ++rhythm)
    {
        // Three bars are 24 sixteenths, and rhythm r ticks every r + 1 of them: 24 ticks for
        // rhythm 0, 24 / 5 = 4 for rhythm 4 (at 5, 10, 15 and 20). The 10 extra samples let the
        // tick at sample 143999 land.
        const auto ticks = freeTickSamples (120.0, 48000.0, 6000 * 8 * 3 + 10, rhythm);
        EXPECT_EQ ((int)ticks.size(), 24 / (rhythm + 1)) << "rhythm " << rhythm + 1;
    }
    // Below 20 BPM runs at 20, above 3000 at 3000, and a tempo that is not a number at 120.
    EXPECT_EQ (freeTickSamples (1.0, 48000.0, 36001).size(), freeTickSamples (20.0, 48000.0, 36001).size());
    EXPECT_EQ (freeTickSamples (9000.0, 48000.0, 4801).size(), freeTickSamples (3000.0, 48000.0, 4801).size());
    EXPECT_EQ (freeTickSamples (std::nan (""), 48000.0, 12001).size(), 2u);
}

TEST (RhythmClockFree, StoppedClockStandsStill)
{
    Clock clock;
    clock.prepare (48000.0);
    clock.rewind();
    // Half a sixteenth leaves the phase part way, so a drift while stopped would show.
    for (int s = 0; s < 3000; ++s)
        clock.tickFree (true, 120.0, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2);
    const auto phase = clock.rhythmPhases[0];
    for (int s = 0; s < 100000; ++s)
        EXPECT_FALSE (
            clock.tickFree (false, 120.0, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2).anyAdvanced);
    EXPECT_EQ (clock.rhythmPhases[0], phase);
}

TEST (RhythmClockHost, TicksOnEverySixteenthOfTheHostPosition)
{
    struct Row
    {
        double bpm, sampleRate, startPpq;
    };
    for (const auto& row : {Row{120, 48000, 0.0}, Row{97, 44100, 3.3}, Row{175, 96000, 0.0}, Row{60, 22050, 16.0}})
    {
        SCOPED_TRACE ("bpm " + std::to_string (row.bpm) + " start " + std::to_string (row.startPpq));
        Clock clock;
        clock.prepare (row.sampleRate);
        clock.rewind();
        // Positions are in quarter notes, so ppq x 4 is the sixteenth index the clock should
        // follow.
        const double ppqPerSample = row.bpm / 60.0 / row.sampleRate;
        std::vector<int> played;
        int64_t lastSixteenth = -1;
        for (int64_t s = 0; s < (int64_t)(row.sampleRate * 3); ++s)
        {
            const double ppq = row.startPpq + (double)s * ppqPerSample;
            const auto tick = clock.tickHostSynced (ppq, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2);
            // The test's own reckoning of the sixteenth index, nudged so a position a rounding
            // error below a boundary counts as on it.
            const auto sixteenth = (int64_t)std::floor ((ppq + 1e-10) * 4.0);
            // Sample 0 has no previous index, so a tick is expected only if the start sits on a
            // boundary: 0.0 and 16.0 do, while 3.3 (13.2 sixteenths) does not.
            const bool newSixteenth =
                s == 0 ? std::abs (ppq * 4.0 - std::round (ppq * 4.0)) < 1e-9 : sixteenth != lastSixteenth;
            EXPECT_EQ (tick.rhythmTicked[0], newSixteenth) << "sample " << s;
            if (tick.seq1Advanced)
            {
                // Phase-locked: the step is the one the sixteenth's index selects.
                EXPECT_EQ (tick.seq1Step, (int)(sixteenth % 8)) << "sample " << s;
                played.push_back (tick.seq1Step);
            }
            lastSixteenth = sixteenth;
        }
        // bpm / 15 sixteenths per second: at 120 BPM, 8 a second, or 24 in three seconds.
        EXPECT_NEAR ((double)played.size(), 3.0 * row.bpm / 15.0, 1.0);
    }
}

TEST (RhythmClockHost, TransportStartAtZeroPlaysTheFirstStepOnTheFirstSample)
{
    Clock clock;
    clock.rewind();
    // A transport starting exactly at 0 plays step 0 on both sequencers on its first sample and
    // marks the positions as derived.
    const auto tick = clock.tickHostSynced (0.0, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2);
    EXPECT_TRUE (tick.seq1Advanced);
    EXPECT_TRUE (tick.seq2Advanced);
    EXPECT_EQ (tick.seq1Step, 0);
    EXPECT_TRUE (clock.positionsDerived);
}

TEST (RhythmClockHost, AnyChangeOfTickIndexCountsAsOneTick)
{
    Clock clock;
    // Seeking to 4.0 counts the 16 sixteenths before it. The jump back to 0.1 (index 0) then adds
    // one more, giving 17, and every rhythm ticks because every index changed.
    clock.seekToPosition (4.0, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2);
    // Jumping backwards by a bar without a re-seek still counts as one tick.
    const auto back = clock.tickHostSynced (0.1, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2);
    EXPECT_TRUE (back.seq1Advanced);
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE (back.rhythmTicked[(size_t)k]) << k;
    EXPECT_EQ (clock.stepCounter[0], 17);
    // 0.11 is still inside sixteenth 0, so nothing ticks.
    EXPECT_FALSE (
        clock.tickHostSynced (0.11, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2).anyAdvanced);
}

TEST (RhythmClockHost, NonFinitePositionsAdvanceNothing)
{
    Clock clock;
    clock.rewind();
    // A NaN position leaves everything untouched.
    EXPECT_FALSE (clock.tickHostSynced (std::nan (""), Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2)
                      .anyAdvanced);
    // An infinite position must still leave positive tick indices and a step inside 0..7.
    clock.tickHostSynced (HUGE_VAL, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2);
    for (int k = 0; k < 8; ++k)
        EXPECT_GT (clock.rhythmTickIndices[(size_t)k], 0);
    EXPECT_GE (clock.currentStep[0], 0);
    EXPECT_LT (clock.currentStep[0], 8);
}

// The render loop skips the synced tick wherever ticksNothingAt says it would change nothing:
// that must hold on every position it says so of, and it must say so between boundaries.
TEST (RhythmClockHost, TicksNothingAtOnlyWhereTheTickChangesNothing)
{
    Clock clock;
    clock.rewind();
    // At 120 BPM and 48 kHz, 20000 samples from -0.02 cover about 0.83 quarter notes, crossing the
    // boundaries at 0, 0.25, 0.5 and 0.75.
    const double ppqPerSample = 120.0 / 60.0 / 48000.0;
    std::vector<double> positions;
    for (int s = 0; s < 20000; ++s)
        positions.push_back (-0.02 + s * ppqPerSample); // from a pre-roll across several sixteenths
    // Values just below a boundary, repeats, huge positions and NaN. A repeated position must be
    // promised to change nothing on its second visit.
    for (const double p :
         {0.25 - 1e-10, 0.25 - 2e-10, 0.25, 0.1, 0.1, 7.9999999999, 1.0e13, 1.0e13, -1.0e13, std::nan (""), 0.5, 0.5})
        positions.push_back (p);

    int promised = 0;
    for (const double p : positions)
    {
        // Asked before ticking, and the state is copied, because the tick changes the very state
        // the promise was judged on.
        const bool promise = clock.ticksNothingAt (p, Clock::fixedDivisions);
        const auto indices = clock.rhythmTickIndices;
        const auto counters = clock.stepCounter;
        const auto steps = clock.currentStep;
        const auto tick = clock.tickHostSynced (p, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2);
        if (!promise)
            continue;
        ++promised;
        bool anyTicked = false;
        for (const bool ticked : tick.rhythmTicked)
            anyTicked = anyTicked || ticked;
        EXPECT_FALSE (anyTicked || tick.anyAdvanced) << "position " << p;
        EXPECT_EQ (clock.rhythmTickIndices, indices) << "position " << p;
        EXPECT_EQ (clock.stepCounter, counters) << "position " << p;
        EXPECT_EQ (clock.currentStep, steps) << "position " << p;
    }
    // Promises are required on nearly every sample, so always answering false would fail.
    EXPECT_GT (promised, 19900) << "only the samples at a boundary tick";
}

TEST (RhythmClockSeek, CountsTheSixteenthsStrictlyBeforeThePosition)
{
    struct Row
    {
        double ppq;
        int64_t counter;
        bool started;
        int step;
        // -1 means a tick at the seek position should advance nothing.
        int nextStep; // what a tick at the same position plays
    };
    for (const auto& row :
         {Row{0.0, 0, false, 0, 0}, Row{0.25, 1, true, 0, 1}, Row{0.3, 2, true, 1, -1}, Row{1.0, 4, true, 3, 4},
          Row{2.0, 8, true, 7, 0}, Row{-1.0, 0, false, 0, 0}, Row{7.9, 32, true, 7, -1}})
    {
        SCOPED_TRACE ("ppq " + std::to_string (row.ppq));
        Clock clock;
        clock.seekToPosition (row.ppq, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2);
        EXPECT_EQ (clock.stepCounter[0], row.counter);
        EXPECT_EQ (clock.stepCounter[1], row.counter);
        EXPECT_EQ (clock.sequenceStarted[0], row.started);
        EXPECT_EQ (clock.currentStep[0], row.step);
        EXPECT_TRUE (clock.positionsDerived);
        const auto tick = clock.tickHostSynced (row.ppq, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2);
        if (row.nextStep >= 0)
        {
            EXPECT_TRUE (tick.seq1Advanced);
            EXPECT_EQ (tick.seq1Step, row.nextStep);
        }
        else
        {
            EXPECT_FALSE (tick.anyAdvanced);
        }
    }
}

TEST (RhythmClockSeek, RoutedTickCountMatchesABruteForceCount)
{
    // A fixed-seed linear congruential generator makes the 200 trials repeatable; the shift drops
    // the weak low bits.
    uint32_t state = 12345;
    const auto next = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int trial = 0; trial < 200; ++trial)
    {
        Clock::Divisions divisions{};
        Clock::Routing routed{};
        for (size_t k = 0; k < 8; ++k)
        {
            // Divisions run from -2 to 17, and the brute force treats them as clamped into 1..16.
            divisions[k] = (int)(next() % 20) - 2; // includes values outside 1..16
            routed[k] = next() % 3 == 0;
        }
        // The end runs from -5 to 494, and a negative end counts no positions at all.
        const int64_t a = (int64_t)(next() % 500) - 5;
        int64_t expected = 0;
        // Counts each position 0..a once even when several routed rhythms land on it together.
        for (int64_t p = 0; p <= a; ++p)
        {
            bool any = false;
            for (size_t k = 0; k < 8; ++k)
                any = any || (routed[k] && p % std::clamp (divisions[k], 1, 16) == 0);
            expected += any ? 1 : 0;
        }
        EXPECT_EQ (Clock::countRoutedTicks (a, divisions, routed), expected) << "trial " << trial;
    }
    // The fixed routing feeds sequencer 1 a division-1 rhythm, so positions 0..41 give 42 ticks.
    EXPECT_EQ (Clock::countRoutedTicks (41, Clock::fixedDivisions, Clock::fixedToSeq1), 42);
}

TEST (RhythmClockSeek, RewindClearsEverything)
{
    Clock clock;
    clock.setSequenceDirections (Clock::reverse, Clock::forward);
    // Seek and then free ticks dirty every piece of state before the rewind.
    clock.seekToPosition (5.3, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2);
    for (int s = 0; s < 1000; ++s)
        clock.tickFree (true, 300.0, Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2);
    clock.rewind();
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ (clock.rhythmPhases[k], 0.0);
        EXPECT_EQ (clock.rhythmTickIndices[k], 0);
    }
    EXPECT_EQ (clock.stepCounter, (std::array<int64_t, 2>{0, 0}));
    EXPECT_EQ (clock.sequenceStarted, (std::array<bool, 2>{false, false}));
    // The rewind puts each sequencer back on its direction's first step, 7 for reverse.
    EXPECT_EQ (clock.currentStep, (std::array<int, 2>{7, 0}));
    EXPECT_FALSE (clock.positionsDerived);
}

TEST (RhythmClockManual, GateDivisionIsTheShortestRoutedRhythm)
{
    // The fixed routing contains a division-1 rhythm.
    EXPECT_EQ (Clock::shortestRoutedDivision (Clock::fixedDivisions, Clock::fixedToSeq1, Clock::fixedToSeq2), 1);
    const Clock::Divisions divisions{6, 3, 9, 4, 5, 6, 7, 8};
    const Clock::Routing none{};
    Clock::Routing some{};
    some[2] = true;
    some[3] = true;
    // With nothing routed the expected value is 6, the first rhythm's division, not the shortest
    // of them (3). Routing rhythms 2 and 3 gives min(9, 4) = 4, and divisions of 40 are capped at
    // 16.
    EXPECT_EQ (Clock::shortestRoutedDivision (divisions, none, none), 6);
    EXPECT_EQ (Clock::shortestRoutedDivision (divisions, some, none), 4);
    EXPECT_EQ (Clock::shortestRoutedDivision ({40, 40, 40, 40, 40, 40, 40, 40}, none, none), 16);
}
