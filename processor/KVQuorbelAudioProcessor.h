#pragma once

#include "processor/KVParameterSnapshot.h"
#include "processor/KVParameterValue.h"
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

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <map>
#include <string>

// The plug-in's audio processor as the host drives it through JUCE's VST3 wrapper:
// one stereo (or mono) output bus, MIDI in, the 173 parameters with their typed
// handles and id map, and the atomic snapshot (inherited) that the engine and the
// editor read instead of the parameter objects. It owns no threads and no timers.
class KVQuorbelAudioProcessor : public juce::AudioProcessor, public KVParameterSnapshot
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

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // The one program needs a name: hosts list it, and an empty one fails VST3 validation.
    const juce::String getProgramName (int index) override { return index == 0 ? "Default" : juce::String(); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==================================================================================
    // Parameters and snapshot

    // The atomic mirror of the parameters, the requests and the display values: what the
    // editor reads and writes through.
    KVParameterSnapshot& getSnapshot() noexcept { return *this; }
    const KVParameterSnapshot& getSnapshot() const noexcept { return *this; }

    // Copies every parameter into the snapshot and raises the requests that the new
    // values call for. Touches no engine state; allocates nothing, takes no lock.
    void pullParameterSnapshot();

    // Sets every parameter from the snapshot without notifying the host.
    void pushParameterSnapshot();

    // A host-visible edit inside a change gesture, followed by a pull. An unknown id does
    // nothing, not even the pull.
    void setParameterById (const juce::String& id, float value);

    // Both values inside one pair of gestures, then one pull; nothing unless both ids exist.
    void setParameterPairById (const juce::String& id1, float value1, const juce::String& id2, float value2);

    // Sets one parameter as a gestured, host-visible edit (plain value, snapped to its
    // range; a NaN sets its default), without pulling. False for an unknown id.
    bool setParameterNotifyingHost (const juce::String& id, float value);

    // Each listed value as a gestured, host-visible edit, in list order, without pulling.
    void setParametersNotifyingHost (const KVParameterValue* values, std::size_t count);
    template<std::size_t N>
    void setParametersNotifyingHost (const std::array<KVParameterValue, N>& values)
    {
        setParametersNotifyingHost (values.data(), N);
    }

    // Every parameter to its INIT value as host-visible edits, both sample-and-hold loops emptied,
    // then one pull and an engine reset. Message thread only; only the editor's RESET ALL calls it.
    void loadInitPatch();

    // The state blob also stores the two sample-and-hold loop buffers.
    friend class KVProcessorState;

    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& name);

    // The parameter that a row and number name, and the id it is registered under.
    juce::RangedAudioParameter* parameterFor (KVParameterRef ref) const;
    static juce::String parameterId (KVParameterRef ref);
    static juce::String parameterName (KVParameterRef ref);

    //==================================================================================
    // Engine
    //
    // The engine objects and the audio callback's run-time state (oscillators, filter,
    // envelopes, valve stage, clock, sample-and-hold sources, smoothers, noise source,
    // trigger queue, note and gate state, host position) join here with the render loop.
    // The two sample-and-hold sources are linked to the snapshot's requests and display
    // values in the constructor: linkSampleHold (0, sampleHold1), linkSampleHold (1, sampleHold2).
    //
    // All of it runs on the audio thread only (prepareToPlay aside, which never overlaps
    // processBlock).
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
    // Queues the flam of a new hit; extraTicks makes up for a hit that lands before its
    // sample's queue tick.
    void scheduleFlam (int extraTicks);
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
    KVSampleHold sampleHold1{0x53A4D17Bu}, sampleHold2{0x9E3779B9u};
    // Seeds the oscillators and links the sample-and-hold sources to the snapshot.
    void connectEngine();

    double noteFrequency = 261.625565;
    juce::uint32 noiseRngState = 0x91E10DA5u;
    double noiseLowpass = 0.0;
    float seqPitchOffset[2]{};
    float seqPitchValue = 0.0f;
    float stepVelocity = 1.0f;

    juce::SmoothedValue<float> velocitySmoother, vco1LevelSmoother, vco1PitchEgAmountSmoother, noiseLevelSmoother,
        vco2LevelSmoother, vco2PitchEgAmountSmoother, fmAmountSmoother, masterVolumeSmoother, lpgBlendSmoother;

    KVLowPassGate lowPassGate;

    float hitLevel = 1.0f;
    float lastVco1Sample = 0.0f, lastVco2Sample = 0.0f, lastNoiseSample = 0.0f;
    float lfoValues[4]{};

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
    // End of the engine section.

private:
    juce::String currentPresetName;
    juce::CriticalSection presetNameLock; // guards currentPresetName; never taken on the audio thread

public:
    //==================================================================================
    // Parameter handles: typed, non-owning, filled once by the constructor.

    std::map<std::string, juce::RangedAudioParameter*> parameterMap;

    template<typename Parameter, std::size_t N>
    using Handles = std::array<Parameter*, N>;

    juce::AudioParameterChoice* vco1WaveParam = nullptr;
    juce::AudioParameterFloat* vco1TuneParam = nullptr;
    juce::AudioParameterFloat* vco1MainParam = nullptr;
    juce::AudioParameterInt* vco1Sub1DivParam = nullptr;
    juce::AudioParameterFloat* vco1PitchEgDecayParam = nullptr;
    juce::AudioParameterFloat* vco1Sub1LevelParam = nullptr;
    juce::AudioParameterInt* vco1Sub2DivParam = nullptr;
    juce::AudioParameterFloat* vco1Sub2LevelParam = nullptr;
    juce::AudioParameterChoice* vco2WaveParam = nullptr;
    juce::AudioParameterFloat* vco2TuneParam = nullptr;
    juce::AudioParameterFloat* vco2MainParam = nullptr;
    juce::AudioParameterInt* vco2Sub1DivParam = nullptr;
    juce::AudioParameterFloat* vco2PitchEgDecayParam = nullptr;
    juce::AudioParameterFloat* vco2Sub1LevelParam = nullptr;
    juce::AudioParameterInt* vco2Sub2DivParam = nullptr;
    juce::AudioParameterFloat* vco2Sub2LevelParam = nullptr;
    juce::AudioParameterChoice* scaleRootParam = nullptr;
    juce::AudioParameterChoice* quantizeModeParam = nullptr;
    juce::AudioParameterFloat* filterCutoffParam = nullptr;
    juce::AudioParameterFloat* filterResonanceParam = nullptr;
    juce::AudioParameterFloat* filterDriveParam = nullptr;
    juce::AudioParameterFloat* warmthParam = nullptr;
    juce::AudioParameterChoice* warmthCharacterParam = nullptr;
    juce::AudioParameterFloat* tubeGainParam = nullptr;
    juce::AudioParameterFloat* masterVolumeParam = nullptr;
    juce::AudioParameterFloat* vcfEgAmountParam = nullptr;
    juce::AudioParameterFloat* vcfAttackParam = nullptr;
    juce::AudioParameterFloat* vcfDecayParam = nullptr;
    juce::AudioParameterFloat* vcaAttackParam = nullptr;
    juce::AudioParameterFloat* vcaDecayParam = nullptr;
    juce::AudioParameterBool* dawSyncParam = nullptr;
    juce::AudioParameterBool* manualPlayParam = nullptr;
    juce::AudioParameterFloat* manualTempoParam = nullptr;
    juce::AudioParameterChoice* seqOctaveRangeParam = nullptr;
    juce::AudioParameterInt* seqNoteMinParam = nullptr;
    juce::AudioParameterInt* seqNoteMaxParam = nullptr;
    juce::AudioParameterInt* seqVelocityMinParam = nullptr;
    juce::AudioParameterInt* seqVelocityMaxParam = nullptr;
    juce::AudioParameterChoice* seqPitchModParam = nullptr;

    Handles<juce::AudioParameterInt, 8> seqProbabilityParams{};
    Handles<juce::AudioParameterInt, 8> seqRatchetParams{};
    Handles<juce::AudioParameterBool, 8> seqSlideParams{};
    Handles<juce::AudioParameterFloat, 8> seq1StepParams{};
    Handles<juce::AudioParameterFloat, 8> seq2StepParams{};

    juce::AudioParameterInt* seq1LengthParam = nullptr;
    juce::AudioParameterInt* seq2LengthParam = nullptr;
    juce::AudioParameterChoice* seq1DirectionParam = nullptr;
    juce::AudioParameterChoice* seq2DirectionParam = nullptr;
    juce::AudioParameterBool* seq1AssignOscParam = nullptr;
    juce::AudioParameterBool* seq1AssignSub1Param = nullptr;
    juce::AudioParameterBool* seq1AssignSub2Param = nullptr;
    juce::AudioParameterBool* seq2AssignOscParam = nullptr;
    juce::AudioParameterBool* seq2AssignSub1Param = nullptr;
    juce::AudioParameterBool* seq2AssignSub2Param = nullptr;

    Handles<juce::AudioParameterInt, 8> rhythmDivisionParams{};
    Handles<juce::AudioParameterBool, 8> rhythmToSeq1Params{};
    Handles<juce::AudioParameterBool, 8> rhythmToSeq2Params{};
    Handles<juce::AudioParameterChoice, 8> patchSourceParams{};
    Handles<juce::AudioParameterChoice, 8> patchDestinationParams{};
    Handles<juce::AudioParameterFloat, 8> patchAmountParams{};
    Handles<juce::AudioParameterFloat, 4> lfoRateParams{};
    Handles<juce::AudioParameterBool, 4> lfoSyncParams{};
    Handles<juce::AudioParameterChoice, 4> lfoWaveParams{};

    juce::AudioParameterChoice* lfoModeParam = nullptr;
    juce::AudioParameterFloat* shRateParam = nullptr;
    juce::AudioParameterBool* shSyncParam = nullptr;
    juce::AudioParameterFloat* shSlewParam = nullptr;
    juce::AudioParameterFloat* sh2RateParam = nullptr;
    juce::AudioParameterBool* sh2SyncParam = nullptr;
    juce::AudioParameterFloat* sh2SlewParam = nullptr;
    juce::AudioParameterBool* shLoopParam = nullptr;
    juce::AudioParameterBool* sh2LoopParam = nullptr;
    juce::AudioParameterChoice* shLoopLengthParam = nullptr;
    juce::AudioParameterChoice* sh2LoopLengthParam = nullptr;
    juce::AudioParameterFloat* vcaLpgBlendParam = nullptr;
    juce::AudioParameterChoice* lpgMaterialParam = nullptr;
    juce::AudioParameterBool* trigRepeatParam = nullptr;
    juce::AudioParameterChoice* trigRepeatRateParam = nullptr;
    juce::AudioParameterBool* trigBurstParam = nullptr;
    juce::AudioParameterInt* trigBurstCountParam = nullptr;
    juce::AudioParameterChoice* trigBurstRateParam = nullptr;
    juce::AudioParameterBool* trigFlamParam = nullptr;
    juce::AudioParameterFloat* trigFlamTimeParam = nullptr;
    juce::AudioParameterFloat* trigFlamLevelParam = nullptr;
    juce::AudioParameterBool* trigEchoParam = nullptr;
    juce::AudioParameterChoice* trigEchoTimeParam = nullptr;
    juce::AudioParameterFloat* trigEchoFeedbackParam = nullptr;

private:
    // Creates the 173 parameters into their handles and registers them in host order.
    void createParameters();
    void registerParameter (const juce::String& id, juce::RangedAudioParameter* parameter);
    juce::RangedAudioParameter* findParameter (const juce::String& id) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQuorbelAudioProcessor)
};
