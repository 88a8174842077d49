/*
 * Tests flam delay and level mapping, the flams the harness schedules after step hits and
 * note-ons, and the trigger queue's slot limit, ordering, countdown and level rules. An event
 * enqueued with a delay of n fires on the n-th tick after it, and a delay of 0 is treated as 1.
 */
#include "SequencerHarness.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (FlamDelay, TimeAndModulationInSamples)
{
    struct Row
    {
        float ms, sum;
        double sampleRate;
        int samples;
    };
    // Delay is the flam time in samples, rounded: 18 ms at 44.1 kHz is 793.8, so 794. The 1 ms and
    // 500 ms rows show times held between 3 and 80 ms, and the modulation sum moves the time
    // within that range. The 10.5 and 11.5 ms rows at 1 kHz pin how halfway cases round: to 10 and
    // 12.
    for (const auto& row :
         {Row{18, 0, 48000, 864}, Row{18, 0, 44100, 794}, Row{3, -1, 48000, 144}, Row{80, 1, 48000, 3840},
          Row{40, 0.5f, 48000, 2844}, Row{1, 0, 48000, 144}, Row{500, 0, 96000, 7680}, Row{18, 0, 1.0, 1},
          Row{10.5f, 0, 1000, 10}, Row{11.5f, 0, 1000, 12}})
        EXPECT_EQ (flamDelaySamples (row.ms, row.sum, row.sampleRate), row.samples)
            << row.ms << " ms, sum " << row.sum << ", rate " << row.sampleRate;

    // A NaN time and sum fall back to 18 ms; a NaN rate gives the 1-sample floor.
    EXPECT_EQ (flamDelaySamples (std::nanf (""), std::nanf (""), 48000.0), 864);
    EXPECT_EQ (flamDelaySamples (18.0f, 0.0f, std::nan ("")), 1);
    // The level is held between 0.1 and 1.
    EXPECT_EQ (flamHitLevel (0.0f), 0.1f);
    EXPECT_EQ (flamHitLevel (0.7f), 0.7f);
    EXPECT_EQ (flamHitLevel (3.0f), 1.0f);
}

TEST (FlamDelay, AStepFlamFiresItsDelayAfterTheHit)
{
    for (float ms : {3.0f, 18.0f, 47.3f, 80.0f})
    {
        SequencerHarness h;
        h.flamOn = true;
        h.flamTimeMs = ms;
        h.prepare (48000.0);
        h.render (6000 * 3 + 4000);
        ASSERT_EQ (h.stepHits.size(), 3u);
        ASSERT_EQ (h.flamHits.size(), 3u);
        // The flam's delay is counted from the step hit's sample.
        const int delay = flamDelaySamples (ms, 0.0f, 48000.0);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ (h.flamHits[i] - h.stepHits[i], delay) << ms << " ms";
        // Each flam restarts the envelopes, open gate or not, and leaves the flam's level.
        EXPECT_EQ (h.envelopeRestarts.size(), 6u);
        EXPECT_EQ (h.hitLevel, 0.7f);
    }
}

TEST (FlamDelay, ANoteFlamFiresItsDelayAfterTheNotesFirstSample)
{
    SequencerHarness h;
    h.flamOn = true;
    h.prepare (48000.0);
    h.render (100, false);
    h.noteOn(); // applied before sample 100
    h.render (2000, false);
    ASSERT_EQ (h.flamHits.size(), 1u);
    // noteOn queues 865; the tick at sample 100 is the first, so the flam fires at 100 + 864.
    EXPECT_EQ (h.flamHits[0], 100 + 864);
    // The flam restarts the envelopes under the held note.
    EXPECT_EQ (h.envelopeRestarts, (std::vector<int64_t>{100, 964}));
}

TEST (FlamDelay, MissesAndRatchetsScheduleNoFlam)
{
    SequencerHarness h;
    h.flamOn = true;
    h.probability = {0, 100, 0, 100, 0, 100, 0, 100};
    h.ratchet.fill (3);
    h.prepare (48000.0);
    // Steps 1 and 3 hit, each with two sub-hits 2000 samples apart. The extra 4100 samples let the
    // last step's sub-hits fire, and only the two step hits queue flams.
    h.render (6000 * 4 + 4100);
    EXPECT_EQ (h.stepHits.size(), 2u);
    EXPECT_EQ (h.ratchetHits.size(), 4u);
    EXPECT_EQ (h.flamHits.size(), 2u);
}

TEST (TriggerQueue, ThirtyTwoSlotsInOrderAndTheRestDropped)
{
    KVTriggerQueue queue;
    for (int i = 0; i < 40; ++i)
        queue.enqueue (i % 2 == 0 ? 3 : 0, 0.01f * (float)(i + 1));
    EXPECT_EQ (queue.numPending(), 32);
    EXPECT_EQ (queue.events[1].countdown, 1);
    EXPECT_EQ (queue.events[0].eventLevel, 0.02f); // clamped up
    EXPECT_EQ (queue.events[31].eventLevel, 0.32f);

    std::vector<float> fired;
    const auto record = [&fired] (float level) { fired.push_back (level); };
    queue.tick (record);
    EXPECT_EQ (fired.size(), 16u); // the odd slots, with a delay of at least one
    EXPECT_EQ (fired.front(), 0.02f);
    EXPECT_EQ (fired.back(), 0.32f);
    queue.tick (record);
    EXPECT_EQ (fired.size(), 16u);
    queue.tick (record);
    // The even slots, delay 3, all fire on the third tick, in slot order.
    EXPECT_EQ (fired.size(), 32u);
    for (size_t i = 17; i < 32; ++i)
        EXPECT_LT (fired[i - 1], fired[i]) << "slot order";
    EXPECT_EQ (queue.numPending(), 0);

    queue.enqueue (5, std::nanf (""));
    // A NaN level is stored as 1.
    EXPECT_EQ (queue.events[0].eventLevel, 1.0f);
    queue.clear();
    EXPECT_EQ (queue.numPending(), 0);
    EXPECT_EQ (queue.events[0].countdown, 0);
    EXPECT_EQ (queue.events[0].eventLevel, 1.0f);
}

TEST (TriggerQueue, AQueuedFlamFiresAfterFlamIsSwitchedOff)
{
    SequencerHarness h;
    h.flamOn = true;
    h.prepare (48000.0);
    // 6100 samples is past the step hit near 5999 but short of its flam at about 6863. The flam is
    // still queued when flam is switched off, and it fires anyway.
    h.render (6100);
    h.flamOn = false;
    h.render (2000);
    EXPECT_EQ (h.flamHits.size(), 1u);
}
