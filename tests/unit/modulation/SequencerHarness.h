/*
 * Drives the sequencer's clock, step trigger, voice gate and trigger queue one sample at a time,
 * in a fixed order. For each sample index it logs step hits, ratchet sub-hits, flam hits, envelope
 * restarts, the gate state and the glide value. Tests set the step rows, tempo and flam options,
 * call prepare, then render and read the logs. noteOn and noteOff stand for MIDI events landing
 * between rendered spans.
 */
#pragma once

#include "engine/KVPatchBay.h"
#include "engine/KVRhythmClock.h"
#include "engine/KVSequencerStep.h"
#include "engine/KVStepTrigger.h"
#include "engine/KVTriggerQueue.h"
#include "engine/KVVoiceGate.h"

#include <array>
#include <vector>

// The sequencer's objects wired the way the processor's render loop drives them,
// sample by sample: trigger queue, clock, step trigger, ratchet, trigger gate.
// It records what a listener would notice: envelope restarts, the gate, the glide.
struct SequencerHarness
{
    KVRhythmClock clock;
    KVStepTrigger stepTrigger;
    KVVoiceGate gate;
    KVTriggerQueue queue;

    double sampleRate = 48000.0;
    double bpm = 120.0;
    bool flamOn = false;
    float flamTimeMs = 18.0f;
    float flamLevel = 0.7f;
    // Modulation added to the flam time, passed straight to flamDelaySamples.
    float flamTimeSum = 0.0f;

    // Per-step rows for eight steps, read at the step index the clock reports; the pitch values
    // are converted by KVSequencerStep::fromValues.
    std::array<float, 8> pitchRow{};
    std::array<int, 8> velocityRow{100, 100, 100, 100, 100, 100, 100, 100};
    std::array<int, 8> probability{100, 100, 100, 100, 100, 100, 100, 100};
    std::array<int, 8> ratchet{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<bool, 8> slide{};
    int sequenceLength = 8;
    int seqPitchMod = 0;

    // Processor state the glue keeps.
    std::array<float, 2> seqPitchOffset{};
    // The last selected step, used as the previous step for slide and glide on the next trigger.
    int displayedStep = 0;
    // Level of the latest hit: 1 for steps, ratchets and notes, and the queued level for flams.
    float hitLevel = 1.0f;
    int64_t sampleIndex = 0;

    // What happened.
    std::vector<int64_t> envelopeRestarts;
    std::vector<int64_t> stepHits;
    std::vector<int64_t> ratchetHits;
    std::vector<int64_t> flamHits;
    std::vector<bool> gateBySample;
    std::vector<float> glideBySample;

    // Resets every part for the new rate and rewinds the clock. It then selects the clock's
    // current step, so displayedStep and the pitch offset match it before the first hit. The queue
    // is cleared so nothing queued earlier fires.
    void prepare (double rate)
    {
        sampleRate = rate;
        clock.prepare (rate);
        stepTrigger.prepare (rate);
        gate.prepare (rate);
        queue.clear();
        clock.rewind();
        clock.setSequenceLengths (sequenceLength, sequenceLength);
        clock.setSequenceDirections (0, 0);
        selectSequencerStep (clock.currentStep[0]);
    }

    void restartEnvelopes() { envelopeRestarts.push_back (sampleIndex); }

    void selectSequencerStep (int index)
    {
        // The index is clamped to the sequence length before the rows are read.
        const int idx = KVSequencerStep::clampIndex (index, sequenceLength);
        const auto step = KVSequencerStep::fromValues (pitchRow[(size_t)idx], velocityRow[(size_t)idx], seqPitchMod);
        seqPitchOffset = step.pitchOffset;
        displayedStep = idx;
    }

    void scheduleFlam (int ticksBeforeHitSounds)
    {
        if (!flamOn)
            return;
        queue.enqueue (flamDelaySamples (flamTimeMs, flamTimeSum, sampleRate) + ticksBeforeHitSounds,
                       flamHitLevel (flamLevel));
    }

    // Order matters: the previous step, its slide flag and the old pitch offset are read before
    // selectSequencerStep overwrites displayedStep and seqPitchOffset. Indexes are clamped to 0..7
    // because the rows have eight entries. A passed step records a hit, opens the trigger gate for
    // one division and queues a flam with no extra offset.
    void triggerSequencerStep (int step)
    {
        KVStepInputs in;
        in.index = std::clamp (step, 0, 7);
        in.previous = std::clamp (displayedStep, 0, 7);
        in.previousSlide = slide[(size_t)in.previous];
        in.oldPitchOffset = seqPitchOffset;
        selectSequencerStep (step);
        in.newPitchOffset = seqPitchOffset;
        in.probability = probability[(size_t)in.index];
        in.ratchet = ratchet[(size_t)in.index];
        in.bpm = bpm;
        if (stepTrigger.triggerStep (in))
        {
            stepHits.push_back (sampleIndex);
            hitLevel = 1.0f;
            if (gate.openTriggerGate (bpm, 1))
                restartEnvelopes();
            scheduleFlam (0);
        }
    }

    // A MIDI note-on handled between two rendered spans.
    void noteOn()
    {
        hitLevel = 1.0f;
        if (gate.setNoteHeld (true))
            restartEnvelopes();
        // The extra tick counts the queue tick at the start of the next rendered sample. With 864
        // samples of delay the flam is queued at 865 and fires 864 samples after the note's first
        // sample.
        scheduleFlam (1);
    }

    void noteOff()
    {
        if (gate.setNoteHeld (false))
            restartEnvelopes();
    }

    void renderSample (bool running = true)
    {
        // Queued flams fire first, before this sample's step, ratchet and gate updates; a flam
        // restarts the envelopes when fireQueuedHit says so.
        queue.tick (
            [this] (float level)
            {
                flamHits.push_back (sampleIndex);
                hitLevel = level;
                if (gate.fireQueuedHit (bpm))
                    restartEnvelopes();
            });

        const auto tick = clock.tickFree (running, bpm, KVRhythmClock::fixedDivisions, KVRhythmClock::fixedToSeq1,
                                          KVRhythmClock::fixedToSeq2);
        if (tick.anyAdvanced)
            triggerSequencerStep (tick.seq1Step);

        // Ratchet sub-hits open the gate and may restart the envelopes, but they schedule no flam.
        if (stepTrigger.tickRatchet())
        {
            ratchetHits.push_back (sampleIndex);
            hitLevel = 1.0f;
            if (gate.openTriggerGate (bpm, 1))
                restartEnvelopes();
        }

        if (gate.tick())
            restartEnvelopes();

        gateBySample.push_back (gate.gateActive);
        glideBySample.push_back (stepTrigger.glide[0].getNextValue());
        // The second glide is advanced too, so both glides stay on the same sample.
        stepTrigger.glide[1].getNextValue();
        ++sampleIndex;
    }

    void render (int64_t numSamples, bool running = true)
    {
        for (int64_t i = 0; i < numSamples; ++i)
            renderSample (running);
    }
};
