// Per-sample cost of the clock, sequencer and modulation objects, in nanoseconds
// per sample at 48 kHz, each run the way the render loop runs it.

#include "engine/KVPatchBay.h"
#include "engine/KVPitchQuantizer.h"
#include "engine/KVRhythmClock.h"
#include "engine/KVSampleHold.h"
#include "engine/KVStepTrigger.h"
#include "engine/KVTriggerQueue.h"
#include "engine/KVVoiceGate.h"

#include <chrono>
#include <cstdio>

namespace
{
// Used both to prepare the objects and to turn measured time into a share of real time.
constexpr double sampleRate = 48000.0;
// 960000 samples is 20 s of audio at 48 kHz.
constexpr int numSamples = 48000 * 20;
// Every timed result is written to this volatile variable so the compiler cannot discard the work
// as unused.
volatile float sink = 0.0f;

template<typename PerSample>
void measure (const char* name, PerSample&& perSample)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < numSamples; ++i)
        perSample (i);
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    // Wall time divided by the audio duration (numSamples / sampleRate), as a percentage.
    std::printf ("%-44s %8.2f ns/sample  (%6.3f %% of one core at 48 kHz)\n", name, seconds * 1e9 / numSamples,
                 seconds / (numSamples / sampleRate) * 100.0);
}
} // namespace

int main()
{
    KVRhythmClock clock;
    clock.prepare (sampleRate);
    clock.rewind();
    measure ("rhythm clock, free at 120 BPM",
             [&] (int)
             {
                 sink = (float)clock
                            .tickFree (true, 120.0, KVRhythmClock::fixedDivisions, KVRhythmClock::fixedToSeq1,
                                       KVRhythmClock::fixedToSeq2)
                            .seq1Step;
             });
    clock.rewind();
    measure ("rhythm clock, host-synced at 120 BPM",
             [&] (int i)
             {
                 // The position advances 2 / 48000 per sample, which is 2 beats per second at 120
                 // BPM. Sample 48000 gives 2.0.
                 sink = (float)clock
                            .tickHostSynced (i * (2.0 / sampleRate), KVRhythmClock::fixedDivisions,
                                             KVRhythmClock::fixedToSeq1, KVRhythmClock::fixedToSeq2)
                            .seq1Step;
             });

    KVSampleHoldShared shared1, shared2;
    // Each source gets its own shared object and its own constant, so the two sources keep no
    // common state.
    KVSampleHold sh1 (0x53A4D17B, shared1), sh2 (0x9E3779B9, shared2);
    sh1.prepare (sampleRate);
    sh2.prepare (sampleRate);
    sh1.reset();
    sh2.reset();
    KVSampleHoldSettings fast;
    fast.rate = 1.0f;
    fast.slew = 0.3f;
    // Both are set up once before timing, so the loop below times only processSample.
    sh1.setUpCall (fast, 120.0);
    sh2.setUpCall (fast, 120.0);
    measure ("two sample-and-hold sources, 20 Hz, slewed",
             [&] (int) { sink = sh1.processSample (false, 8) + sh2.processSample (true, 3); });

    KVPatchCables cables;
    for (size_t c = 0; c < 8; ++c)
    {
        // Cable c runs from source 2c + 1 to destination 4c + 1. Cable 0 goes from 1 to 1, and
        // cable 7 from 15 to 29.
        cables.source[c] = (int)c * 2 + 1;
        cables.destination[c] = (int)c * 4 + 1;
        cables.amount[c] = 0.7f;
    }
    KVPatchSourceInputs inputs;
    KVPatchDestinationValues sums;
    measure ("patch bay, sources built, eight cables",
             [&] (int i)
             {
                 // Ramps from 0 to 1 over 256 samples, so the sources differ every sample. Sample
                 // 255 gives 1.0 and sample 256 gives 0.
                 inputs.vcaEnvelope = (float)(i & 255) / 255.0f;
                 evaluatePatchBay (sums, buildPatchSources (inputs), cables);
                 sink = sums.sum (9);
             });

    measure ("quantizer search and ratio, every sample",
             [&] (int i) { sink = (float)quantizedPitchRatio (60, (float)(i & 7) * 0.5f, 2, 3); });
    KVPitchQuantizer quantizer;
    measure ("quantizer through its cache, static pitch",
             [&] (int) { sink = (float)quantizer.ratio (60, 3.0f, 2, 3); });

    KVTriggerQueue queue;
    KVVoiceGate gate;
    KVStepTrigger stepTrigger;
    gate.prepare (sampleRate);
    stepTrigger.prepare (sampleRate);
    measure ("trigger queue, ratchet and gate countdowns",
             [&] (int i)
             {
                 // Every 6000 samples, 8 times per second at 48 kHz, a step with ratchet 4 is
                 // triggered and a flam hit is queued.
                 if (i % 6000 == 0)
                 {
                     KVStepInputs step;
                     step.ratchet = 4;
                     if (stepTrigger.triggerStep (step))
                         sink = gate.openTriggerGate (120.0, 1) ? 1.0f : 0.0f;
                     queue.enqueue (flamDelaySamples (18.0f, 0.0f, sampleRate), 0.7f);
                 }
                 // The countdowns run every sample, as in the render loop, whether or not anything
                 // is pending.
                 queue.tick ([&] (float level) { sink = level + (gate.fireQueuedHit (120.0) ? 1.0f : 0.0f); });
                 if (stepTrigger.tickRatchet())
                     sink = gate.openTriggerGate (120.0, 1) ? 1.0f : 0.0f;
                 sink = gate.tick() ? 1.0f : 0.0f;
             });
    return 0;
}
