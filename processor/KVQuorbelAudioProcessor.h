#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/KVEnvelopeGenerator.h"
#include "engine/KVLadderFilter.h"
#include "engine/KVLowPassGate.h"
#include "engine/KVPatchBay.h"
#include "engine/KVPitchQuantizer.h"
#include "engine/KVRhythmClock.h"
#include "engine/KVSampleHold.h"
#include "engine/KVSequencerStep.h"
#include "engine/KVStepTrigger.h"
#include "engine/KVTriggerQueue.h"
#include "engine/KVTubeStage.h"
#include "engine/KVVoiceGate.h"
#include "engine/KVVoiceOscillator.h"

// The plug-in's audio processor as the host drives it through JUCE's VST3 wrapper.
class KVQuorbelAudioProcessor : public juce::AudioProcessor
{
public:
    KVQuorbelAudioProcessor();
    ~KVQuorbelAudioProcessor() override;

    const juce::String getName() const override { return "ORNEX"; }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Engine: the voice, the clock and the host sync, run on the audio thread only
    // (prepareToPlay aside, which never overlaps processBlock).
private:
    void renderSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void resetEngine();
    void syncToHost (int numSamples);
    void rewindOnHostStop();
    void seekClockToHost (double ppq);
    KVClockTick tickClockAtHostPosition (double ppq);
    void handleMidiEvent (const juce::uint8* data, int numBytes);

    void retriggerEnvelopes();
    void selectSequencerStep (int index);
    void restartSequencer (int startSample);
    void advanceSequencerManually (bool advanceSeq1, bool advanceSeq2);
    void triggerSequencerStep (int step);
    void countPulses (const KVClockTick& tick);
    void updateOscillatorPitch();
    void updateGate();
    void triggerGate (double bpm, int division);
    void releaseTriggerGate();
    void tickRatchet();
    void tickTriggerGate();
    void clearTriggerQueue();
    void tickTriggerQueue (double bpm);
    void fireTrigger (double bpm, float level);
    void scheduleFlam();
    KVPatchSourceValues currentPatchSources() const;
    KVPatchCables currentPatchCables() const;

    KVVoiceOscillator vco1, vco2;
    KVLadderFilter ladderFilter;
    KVTubeStage tubeStage;
    KVEnvelopeGenerator vcfEnvelope, vcaEnvelope, vco1PitchEnvelope, vco2PitchEnvelope;
    KVRhythmClock rhythmClock;
    KVVoiceGate voiceGate;
    KVStepTrigger stepTrigger;
    KVTriggerQueue triggerQueue;
    KVPitchQuantizer pitchQuantizer[2];
    KVSampleHold sampleHold1 { 0x53A4D17Bu }, sampleHold2 { 0x9E3779B9u };
    // Hands the sources' requests and display values to the snapshot's accessors.
    void linkSampleHoldSources();

    double noteFrequency = 261.625565;
    juce::uint32 noiseRngState = 0x91E10DA5u;
    double noiseLowpass = 0.0;
    float seqPitchOffset[2] {};
    float seqPitchValue = 0.0f;
    float stepVelocity = 1.0f;

    juce::SmoothedValue<float> velocitySmoother, vco1LevelSmoother, vco1PitchEgAmountSmoother, noiseLevelSmoother,
        vco2LevelSmoother, vco2PitchEgAmountSmoother, fmAmountSmoother, masterVolumeSmoother, lpgBlendSmoother;

    KVLowPassGate lowPassGate;

    float hitLevel = 1.0f;
    float lastVco1Sample = 0.0f, lastVco2Sample = 0.0f, lastNoiseSample = 0.0f;
    float lfoValues[4] {};

    // The decay modulation of the last rendered sample, so that the first sample of
    // the next call decays as it would have without the call boundary.
    float lastDecayModulation[4] {};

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
    // End of the engine section.
    //==============================================================================

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQuorbelAudioProcessor)
};
