/*
 * Tests the step trigger's probability draws, ratchet sub-hits, slide glides and reset paths, and
 * the voice gate's trigger length and envelope-restart rules. The unit tests call KVStepTrigger or
 * KVVoiceGate directly. The others run SequencerHarness and compare the sample indexes it logs
 * against values worked out from the tempo and sample rate. At 120 bpm and 48 kHz a sixteenth is
 * 6000 samples, and most harness renders are sized in those units.
 */
#include "SequencerHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Reference xorshift32 with shifts 13, 17 and 5, used to predict the trigger's probability draws.
uint32_t xorshift (uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// The samples of one sixteenth note at a tempo.
double sixteenthSamples (double bpm, double sampleRate)
{
    // At 120 bpm and 48 kHz, 0.5 s per beat divided by 4 is 0.125 s, or 6000 samples.
    return 60.0 / bpm / 4.0 * sampleRate;
}

// Lengths of the runs in which the gate stays open.
std::vector<int> gateRuns (const std::vector<bool>& gate)
{
    // A run still open when the vector ends is not counted.
    std::vector<int> runs;
    int run = 0;
    for (bool open : gate)
    {
        if (open)
            ++run;
        else if (run > 0)
        {
            runs.push_back (run);
            run = 0;
        }
    }
    return runs;
}
} // namespace

TEST (StepProbability, ZeroAndHundredPercentNeverDraw)
{
    KVStepTrigger trigger;
    for (int i = 0; i < 50; ++i)
    {
        // At 100 and above, and at 0 and below, the result is fixed without a draw, so after 50
        // rounds the state is still the seed.
        EXPECT_TRUE (trigger.passesProbability (100));
        EXPECT_TRUE (trigger.passesProbability (250));
        EXPECT_FALSE (trigger.passesProbability (0));
        EXPECT_FALSE (trigger.passesProbability (-4));
    }
    EXPECT_EQ (trigger.probabilityRngState, KVStepTrigger::probabilitySeed);
}

TEST (StepProbability, DrawSequenceFromTheFixedSeed)
{
    // The first draws of xorshift32 from 0x3c5e9a17, mod 100.
    const std::vector<uint32_t> draws{69, 24, 64, 99, 52, 16, 90, 50, 74, 97, 75, 9};
    // A step passes when the draw is below p, so p 50 passes only the draws 24, 16 and 9.
    for (int p : {1, 25, 50, 70, 99})
    {
        KVStepTrigger trigger;
        for (size_t i = 0; i < draws.size(); ++i)
            EXPECT_EQ (trigger.passesProbability (p), draws[i] < (uint32_t)p) << "p " << p << " draw " << i;
    }

    uint32_t state = KVStepTrigger::probabilitySeed;
    KVStepTrigger trigger;
    for (int i = 0; i < 1000; ++i)
    {
        state = xorshift (state);
        // Each call with p 37 advances the state once and passes when the state mod 100 is below
        // 37.
        EXPECT_EQ (trigger.passesProbability (37), state % 100 < 37) << i;
    }
    // restart puts the generator back to the seed.
    trigger.restart();
    EXPECT_EQ (trigger.probabilityRngState, KVStepTrigger::probabilitySeed);
}

TEST (StepProbability, SequencerStepsDrawOnlyWhereTheyMustAndHitsFollowTheDraws)
{
    SequencerHarness h;
    h.probability = {50, 100, 0, 50, 100, 50, 0, 50};
    h.prepare (48000.0);
    h.render (6000 * 16 + 10);

    // Expected: draws only at the 50 % steps, in order.
    uint32_t state = KVStepTrigger::probabilitySeed;
    // Only the 50 % steps draw; the 100 % and 0 % steps take no draw and so don't shift the
    // sequence for later steps.
    std::vector<int> expectedHitSteps;
    for (int c = 0; c < 16; ++c)
    {
        const int p = h.probability[(size_t)(c % 8)];
        bool hit = p == 100;
        if (p > 0 && p < 100)
        {
            state = xorshift (state);
            hit = state % 100 < (uint32_t)p;
        }
        if (hit)
            expectedHitSteps.push_back (c);
    }
    ASSERT_EQ (h.stepHits.size(), expectedHitSteps.size());
    for (size_t i = 0; i < expectedHitSteps.size(); ++i)
        EXPECT_NEAR ((double)h.stepHits[i], (expectedHitSteps[i] + 1) * 6000.0 - 1.0, 1.0);
}

TEST (StepRatchet, HitsAreEvenlySpacedWithinTheSixteenth)
{
    struct Row
    {
        double bpm, sampleRate;
        int ratchet;
        int spacing;
    };
    // Spacing is the sixteenth divided by the ratchet count, rounded. For example, 5512.5 / 4 =
    // 1378.1 gives 1378, and 5142.9 / 4 at 140 bpm gives 1286.
    for (const auto& row : {Row{120, 44100, 4, 1378}, Row{120, 44100, 2, 2756}, Row{120, 48000, 3, 2000},
                            Row{140, 48000, 4, 1286}, Row{90, 96000, 3, 5333}, Row{3000, 22050, 4, 28}})
    {
        SCOPED_TRACE ("bpm " + std::to_string (row.bpm) + " ratchet " + std::to_string (row.ratchet));
        SequencerHarness h;
        h.bpm = row.bpm;
        h.ratchet.fill (row.ratchet);
        h.prepare (row.sampleRate);
        EXPECT_EQ (h.stepTrigger.ratchetSpacing (row.bpm, row.ratchet), row.spacing);

        const double sixteenth = sixteenthSamples (row.bpm, row.sampleRate);
        // 4.9 sixteenths hold four step hits, since the first lands at the end of the first
        // sixteenth, plus all their sub-hits.
        h.render ((int64_t)(sixteenth * 4.9));
        ASSERT_EQ (h.stepHits.size(), 4u);
        ASSERT_EQ (h.ratchetHits.size(), 4u * (size_t)(row.ratchet - 1));
        for (size_t step = 0; step < h.stepHits.size(); ++step)
            for (int sub = 1; sub < row.ratchet; ++sub)
                EXPECT_EQ (h.ratchetHits[step * (size_t)(row.ratchet - 1) + (size_t)sub - 1],
                           h.stepHits[step] + sub * row.spacing)
                    << "step " << step << " sub-hit " << sub;
        // Every hit restarts the envelopes: the gate is still open at each sub-hit.
        EXPECT_EQ (h.envelopeRestarts.size(), h.stepHits.size() + h.ratchetHits.size());
    }
}

TEST (StepRatchet, ANewStepCancelsTheSubHitsAndAMissStartsNone)
{
    KVStepTrigger trigger;
    trigger.prepare (48000.0);
    KVStepInputs step;
    step.ratchet = 4;
    EXPECT_TRUE (trigger.triggerStep (step));
    // A ratchet of 4 leaves 3 sub-hits to come after the step hit.
    EXPECT_EQ (trigger.ratchetRemaining, 3);
    step.ratchet = 1;
    step.index = 1;
    EXPECT_TRUE (trigger.triggerStep (step));
    // The new step's ratchet of 1 replaces the pending sub-hits, and none fire in the next 10000
    // samples.
    EXPECT_EQ (trigger.ratchetRemaining, 0);
    for (int s = 0; s < 10000; ++s)
        EXPECT_FALSE (trigger.tickRatchet());

    step.ratchet = 4;
    step.probability = 0;
    // A failed probability test starts no sub-hits.
    EXPECT_FALSE (trigger.triggerStep (step));
    EXPECT_EQ (trigger.ratchetRemaining, 0);
    step.probability = 100;
    step.ratchet = 9;
    EXPECT_TRUE (trigger.triggerStep (step));
    // A ratchet of 9 is held at 4, leaving 3 sub-hits.
    EXPECT_EQ (trigger.ratchetRemaining, 3);
}

TEST (TriggerGate, LengthIsPointFortyTwoOfASixteenth)
{
    struct Row
    {
        double bpm, sampleRate;
        int division;
        int length;
    };
    // Length is 0.42 of a sixteenth times the division, rounded: 5512.5 × 0.42 = 2315.25 gives
    // 2315. 5000 bpm gives 101, which is 240 × 0.42 at a tempo held to 3000. 1 bpm gives 15120,
    // the 20 bpm value. Division 40 gives 16 times 2520. At a 1 Hz rate the length is at least 1.
    for (const auto& row :
         {Row{120, 44100, 1, 2315}, Row{120, 48000, 1, 2520}, Row{120, 48000, 2, 5040}, Row{97, 44100, 1, 2864},
          Row{5000, 48000, 1, 101}, Row{1, 48000, 1, 15120}, Row{120, 48000, 40, 40320}, Row{3000, 1.0, 1, 1}})
    {
        KVVoiceGate gate;
        gate.prepare (row.sampleRate);
        EXPECT_EQ (gate.triggerGateLength (row.bpm, row.division), row.length)
            << "bpm " << row.bpm << " rate " << row.sampleRate << " division " << row.division;
    }
    KVVoiceGate gate;
    gate.prepare (48000.0);
    // A NaN tempo falls back to the 120 bpm length.
    EXPECT_EQ (gate.triggerGateLength (std::nan (""), 1), 2520);
}

TEST (TriggerGate, AStepHitHoldsTheGateForExactlyItsLength)
{
    for (double sampleRate : {44100.0, 48000.0, 96000.0})
    {
        SequencerHarness h;
        h.prepare (sampleRate);
        h.render ((int64_t)(sixteenthSamples (120.0, sampleRate) * 6.5));
        const int length = h.gate.triggerGateLength (120.0, 1);
        const auto runs = gateRuns (h.gateBySample);
        // 6.5 sixteenths hold six hits, each followed by a closed gap, so six complete runs.
        ASSERT_EQ (runs.size(), 6u);
        for (int run : runs)
            EXPECT_EQ (run, length) << "rate " << sampleRate;
        for (size_t i = 0; i < h.stepHits.size(); ++i)
        {
            EXPECT_TRUE (h.gateBySample[(size_t)h.stepHits[i]]);
            // The gate is open on the hit sample and closed exactly length samples later.
            EXPECT_FALSE (h.gateBySample[(size_t)(h.stepHits[i] + length)]);
        }
    }
}

TEST (TriggerGate, EnvelopeRestartsFollowTheGateTable)
{
    // step hit: closed and no note -> restart; closed under a note -> none; open -> restart.
    KVVoiceGate gate;
    gate.prepare (48000.0);
    EXPECT_TRUE (gate.openTriggerGate (120.0, 1));
    EXPECT_TRUE (gate.openTriggerGate (120.0, 1));
    // Releasing the trigger gate reports no restart.
    EXPECT_FALSE (gate.releaseTriggerGate());
    EXPECT_TRUE (gate.setNoteHeld (true));
    // With the trigger gate closed and a note held, the step hit keeps the gate active without a
    // restart.
    EXPECT_FALSE (gate.openTriggerGate (120.0, 1));
    EXPECT_TRUE (gate.gateActive);

    // A MIDI note-on while the trigger gate is open or a note is held: none.
    EXPECT_FALSE (gate.setNoteHeld (true));

    // Queued hits always restart, also under a held note with the trigger gate closed.
    EXPECT_FALSE (gate.releaseTriggerGate());
    EXPECT_TRUE (gate.gateActive);
    EXPECT_TRUE (gate.fireQueuedHit (120.0));
    EXPECT_TRUE (gate.fireQueuedHit (120.0));
    EXPECT_FALSE (gate.setNoteHeld (false)); // the trigger gate still holds it
    EXPECT_TRUE (gate.gateActive);
    EXPECT_FALSE (gate.releaseTriggerGate());
    EXPECT_FALSE (gate.gateActive);
    // With everything closed, a queued hit still restarts.
    EXPECT_TRUE (gate.fireQueuedHit (120.0));
}

TEST (TriggerGate, HeldNoteKeepsStepsFromRestartingButNotFlams)
{
    SequencerHarness h;
    h.flamOn = true;
    h.prepare (48000.0);
    // The note restarts once and, with flam on at that moment, queues a flam that fires 864
    // samples later.
    h.noteOn();
    ASSERT_EQ (h.envelopeRestarts.size(), 1u);
    h.flamOn = false; // steps alone now
    h.render (6000 * 4 + 10);
    EXPECT_EQ (h.stepHits.size(), 4u);
    // Only the note's own flam restarted them, not the four steps.
    EXPECT_EQ (h.envelopeRestarts.size(), 2u);
    EXPECT_EQ (h.flamHits.size(), 1u);
}

TEST (StepSlide, GlidesFromTheOldPitchOverPointEightTwoSixteenths)
{
    struct Row
    {
        double bpm, sampleRate;
        int length;
    };
    // Length is 0.82 of a sixteenth: 6000 × 0.82 = 4920, and at 3000 bpm 240 × 0.82 = 196.8 gives
    // 196. At 20 bpm the 36000-sample sixteenth would give 29520, but 24000 is expected, so the
    // length is held at a ceiling there.
    for (const auto& row : {Row{120, 48000, 4920}, Row{120, 44100, 4520}, Row{60, 48000, 9840}, Row{20, 48000, 24000},
                            Row{3000, 48000, 196}})
    {
        SCOPED_TRACE ("bpm " + std::to_string (row.bpm));
        SequencerHarness h;
        h.bpm = row.bpm;
        h.pitchRow = {0.0f, 0.2f, -0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; // 0, +12, -6 semitones
        h.slide[0] = true;
        h.slide[1] = true;
        h.prepare (row.sampleRate);
        EXPECT_EQ (h.stepTrigger.slideLength (row.bpm), row.length);

        h.render ((int64_t)(sixteenthSamples (row.bpm, row.sampleRate) * 3.5));
        ASSERT_EQ (h.stepHits.size(), 3u);
        // Step 0 to 1: from 0 to +12, so the glide starts at -12 and reaches 0 after `length` samples.
        const auto start = (size_t)h.stepHits[1];
        EXPECT_EQ (h.glideBySample[start - 1], 0.0f);
        EXPECT_EQ (h.glideBySample[start], -12.0f);
        // Half way through, the glide is at -6, half the distance.
        EXPECT_NEAR (h.glideBySample[start + (size_t)row.length / 2], -6.0f, 0.01f);
        EXPECT_NE (h.glideBySample[start + (size_t)row.length - 1], 0.0f);
        // The last glide sample is still off zero and the one after reaches it, so the glide lasts
        // exactly length samples.
        EXPECT_EQ (h.glideBySample[start + (size_t)row.length], 0.0f);
        // Step 1 to 2: +12 to -6, starting at +18.
        EXPECT_EQ (h.glideBySample[(size_t)h.stepHits[2]], 18.0f);
    }
}

TEST (StepSlide, NoGlideWithoutAStartOrIntoTheSameStep)
{
    KVStepTrigger trigger;
    trigger.prepare (48000.0);
    KVStepInputs step;
    step.previousSlide = true;
    step.oldPitchOffset = {5.0f, 5.0f};
    step.newPitchOffset = {0.0f, 0.0f};
    step.index = 1;
    EXPECT_TRUE (trigger.triggerStep (step)); // the first step after a restart: nothing to slide from
    EXPECT_FALSE (trigger.glide[0].isGliding());

    step.index = 0;
    step.previous = 0; // length 1: the same step again
    EXPECT_TRUE (trigger.triggerStep (step));
    EXPECT_FALSE (trigger.glide[0].isGliding());
    EXPECT_EQ (trigger.glide[0].getNextValue(), 0.0f);

    // A failed probability test still glides, without a hit.
    step.index = 3;
    step.probability = 0;
    EXPECT_FALSE (trigger.triggerStep (step));
    // The glide starts at the old offset minus the new one, 5 - 0.
    EXPECT_TRUE (trigger.glide[1].isGliding());
    EXPECT_EQ (trigger.glide[1].getNextValue(), 5.0f);

    // A step that does not slide stops a glide in progress.
    step.previousSlide = false;
    EXPECT_FALSE (trigger.triggerStep (step));
    // The glide stops at once and reads 0.
    EXPECT_EQ (trigger.glide[0].getNextValue(), 0.0f);

    trigger.restart();
    // restart also clears the started flag, so the next step has nothing to glide from.
    EXPECT_FALSE (trigger.sequencerStarted);
}

TEST (StepTriggerReset, RestartReseedsButAHostJumpKeepsTheDrawSequence)
{
    KVStepTrigger trigger;
    trigger.prepare (48000.0);
    KVStepInputs step;
    step.probability = 50;
    step.ratchet = 3;
    step.previousSlide = true;
    step.oldPitchOffset = {12.0f, 12.0f};
    // Four triggers at 50 % draw four times and leave a ratchet and a glide running.
    for (int i = 0; i < 4; ++i)
    {
        step.index = i % 2;
        step.previous = 1 - step.index;
        (void)trigger.triggerStep (step);
    }
    const auto drawn = trigger.probabilityRngState;
    ASSERT_NE (drawn, KVStepTrigger::probabilitySeed);

    // interrupt clears ratchets, glides and the started flag but keeps the generator state, so the
    // draw sequence resumes where it was.
    trigger.interrupt();
    EXPECT_EQ (trigger.probabilityRngState, drawn);
    EXPECT_EQ (trigger.ratchetRemaining, 0);
    EXPECT_FALSE (trigger.sequencerStarted);
    EXPECT_FALSE (trigger.glide[0].isGliding());
    EXPECT_EQ (trigger.glide[1].getNextValue(), 0.0f);

    trigger.restart();
    EXPECT_EQ (trigger.probabilityRngState, KVStepTrigger::probabilitySeed);
    // restart reseeds and also sets the ratchet interval back to 1.
    EXPECT_EQ (trigger.ratchetInterval, 1);
}
