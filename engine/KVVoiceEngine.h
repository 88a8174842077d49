#pragma once

#include "engine/KVEngineSettings.h"
#include "engine/KVEngineSharedState.h"
#include "engine/KVEnvelopeGenerator.h"
#include "engine/KVLadderFilter.h"
#include "engine/KVLowPassGate.h"
#include "engine/KVPatchBay.h"
#include "engine/KVPitchQuantizer.h"
#include "engine/KVRhythmClock.h"
#include "engine/KVSampleHold.h"
#include "engine/KVScopedFlag.h"
#include "engine/KVSequencerStep.h"
#include "engine/KVStepTrigger.h"
#include "engine/KVTriggerQueue.h"
#include "engine/KVTubeStage.h"
#include "engine/KVVoiceGate.h"
#include "engine/KVVoiceOscillator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// Where the host's transport stood at a block's start, as its play head told it.
struct KVHostPosition
{
    bool playing = false;
    bool hasTempo = false;
    double bpm = 0.0;
    bool hasPpq = false;
    double ppq = 0.0; // quarter notes
};

// The monophonic percussion voice and everything that plays it: the DSP objects in signal
// order (trigger queue, sample-and-hold sources, clock and sequencer, envelopes, patch bay,
// oscillators, noise, mixer, ladder filter, low-pass gate and VCA, valve), the sequencer's
// step, trigger and gate logic, MIDI notes and the host's transport.
//
// It reads its parameters from one plain settings struct per block and talks to the other
// threads only through the shared state it is given: it consumes the requests, writes the
// display values and keeps the host-sync memory there. Audio thread only (prepare aside,
// which never overlaps a block); nothing allocates or locks.
class KVVoiceEngine
{
public:
    explicit KVVoiceEngine (KVEngineSharedState& sharedState) noexcept;

    // Prepares every object for a rate (a rate below 1, or not a number, runs at 1 Hz; ramps
    // follow the rate as given) with the settings it starts from.
    void prepare (double sampleRate, const KVEngineSettings& newSettings) noexcept;

    // At a block's start: decays the glow meter, takes the block's settings, re-selects the
    // current step under them and applies the sequence lengths and directions.
    void beginBlock (const KVEngineSettings& newSettings) noexcept;

    // The full engine reset that a state load or the init patch asks for.
    void reset() noexcept;

    // Follows the host's tempo and transport for a block of numSamples (DAW sync on); null
    // when the host gave no position.
    void syncToHost (const KVHostPosition* position, int numSamples) noexcept;

    // Renders numSamples from startSample into each of the channels; nothing for a count
    // below 1. Consumes the sequencer restart, step advance and sample-and-hold requests
    // first. Without channels the voice still runs, and nothing is written.
    void renderSamples (float* const* channels, int numChannels, int startSample, int numSamples) noexcept;

    // One MIDI event's raw bytes: notes, the mod wheel, all notes and all sound off.
    void handleMidiEvent (const uint8_t* data, int numBytes) noexcept;

    // Makes a step current (pitch offsets, step velocity, the step LEDs).
    void selectSequencerStep (int index) noexcept;

    // Tests only: while one lives, renders each sample in plain signal order (or, given false,
    // as usual) instead of spreading its upstream part over the previous sample's filter steps
    // and its output stage over the next one's, which must not change a single bit of the output.
    struct SignalOrderScope : KVScopedFlag
    {
        explicit SignalOrderScope (bool inSignalOrder = true) noexcept
            : KVScopedFlag (renderInSignalOrder, inSignalOrder)
        {
        }
    };

private:
    static inline bool renderInSignalOrder = false;

    // One call of renderSamples, in named pieces.
    struct RenderPass;

    // The shortest attack an envelope takes (the pitch envelopes' fixed one), in seconds: a
    // hair above the attack settings' lowest value, which a 32-bit float cannot hold exactly.
    static constexpr double shortestAttack = 0.00005;
    static double attackSeconds (float setting) noexcept { return std::max (shortestAttack, (double)setting); }

    KVEngineSharedState& shared;
    KVEngineSettings settings;

    void rewindOnHostStop() noexcept;
    void seekClockToHost (double ppq) noexcept;
    // The synced clock's tick at a host position and what it sets off.
    void followHostClock (double ppq) noexcept;

    void retriggerEnvelopes() noexcept;
    void restartSequencer (int startSample) noexcept;
    void advanceSequencerManually (bool advanceSeq1, bool advanceSeq2) noexcept;
    void triggerSequencerStep (int step) noexcept;
    void countPulses (const KVClockTick& tick) noexcept;
    void updateGate() noexcept;
    void triggerGate (double bpm, int division) noexcept;
    void releaseTriggerGate() noexcept;
    void tickRatchet() noexcept;
    void tickTriggerGate() noexcept;
    void clearTriggerQueue() noexcept;
    void tickTriggerQueue (double bpm) noexcept;
    void fireTrigger (double bpm, float level) noexcept;
    // Queues the flam of a new hit; extraTicks makes up for a hit that lands before its
    // sample's queue tick.
    void scheduleFlam (int extraTicks) noexcept;
    // What the patch sources are built from, as the voice stands.
    KVPatchSourceInputs patchSourceInputs() const noexcept;

    KVVoiceOscillator vco1, vco2;
    KVLadderFilter ladderFilter;
    KVTubeStage tubeStage;
    KVEnvelopeGenerator vcfEnvelope, vcaEnvelope, vco1PitchEnvelope, vco2PitchEnvelope;
    KVRhythmClock rhythmClock;
    KVVoiceGate voiceGate;
    KVStepTrigger stepTrigger;
    KVTriggerQueue triggerQueue;
    KVPitchQuantizer pitchQuantizer[2];
    KVSampleHold sampleHold1, sampleHold2;

    // The step the sequencer plays (0..7); the step LEDs show it.
    int currentStep = 0;

    double noteFrequency = 261.625565;
    uint32_t noiseRngState = 0x91E10DA5u;
    double noiseLowpass = 0.0;
    float seqPitchOffset[2]{};
    float seqPitchValue = 0.0f;
    float stepVelocity = 1.0f;

    juce::SmoothedValue<float> velocitySmoother, vco1LevelSmoother, vco1PitchEgAmountSmoother, noiseLevelSmoother,
        vco2LevelSmoother, vco2PitchEgAmountSmoother, fmAmountSmoother, masterVolumeSmoother, lpgBlendSmoother;

    KVLowPassGate lowPassGate;

    float hitLevel = 1.0f;
    float lastVco1Sample = 0.0f, lastVco2Sample = 0.0f, lastNoiseSample = 0.0f;

    // The decay modulation of the last rendered sample, so that the first sample of
    // the next call decays as it would have without the call boundary.
    float lastDecayModulation[4]{};

    double hostSampleRate = 44100.0;
    bool hostPositionValid = false, hostIsPlaying = false;
    double blockStartPpq = 0.0, ppqPerSample = 0.0, effectiveBpm = 120.0;
    // Whether expectedPpq holds a position: a host's pre-roll makes it negative, so a
    // sentinel value cannot say "none".
    bool expectedPpqKnown = false;
    // The synced clock runs a pre-roll (negative positions) on a shifted position, and
    // re-seeks where the host reaches 0, so bar 1 always starts the pattern afresh.
    bool clockInPreRoll = false;

    int heldNote = -1;
    float noteVelocity = 1.0f;
    int lastNote = 60;
    float modWheel = 0.0f;
};
