#pragma once

#include "processor/KVParameterSnapshot.h"
#include "processor/KVParameterValue.h"
#include "engine/KVVoiceEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <map>
#include <string>

// The plug-in's audio processor as the host drives it through JUCE's VST3 wrapper:
// one stereo (or mono) output bus, MIDI in, the 173 parameters with their typed
// handles and id map, the atomic snapshot that the editor reads instead of the parameter
// objects, and the voice engine, which takes its settings from the snapshot once per
// block. It owns no threads and no timers.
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

    //==================================================================================
    // Parameters and snapshot

    // The atomic mirror of the parameters, the requests and the display values: what the
    // editor reads and writes through.
    KVParameterSnapshot& getSnapshot() noexcept { return snapshot; }
    const KVParameterSnapshot& getSnapshot() const noexcept { return snapshot; }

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

    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& name);

    // The parameter that a row and number name, and the id it is registered under.
    juce::RangedAudioParameter* parameterFor (KVParameterRef ref) const;
    static juce::String parameterId (KVParameterRef ref);
    static juce::String parameterName (KVParameterRef ref);

    //==================================================================================
    // Snapshot and engine
    //
    // The engine's operations (step selection, gate, envelope retrigger, flam queue, pitch)
    // are members of KVVoiceEngine under their own names; the processor forwards only the
    // steps its audio callback runs. All of it runs on the audio thread only
    // (prepareToPlay aside, which never overlaps processBlock).
private:
    KVParameterSnapshot snapshot;
    KVVoiceEngine engine{snapshot};

    // Through the buffer's write pointers: a buffer with channels is no longer marked clear.
    void renderSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
    {
        if (numSamples < 1)
            return;
        const int numChannels = buffer.getNumChannels();
        engine.renderSamples (numChannels > 0 ? buffer.getArrayOfWritePointers() : nullptr, numChannels, startSample,
                              numSamples);
    }
    void resetEngine() { engine.reset(); }
    // Hands the play head's position to the engine while DAW sync is on.
    void syncToHost (int numSamples);
    void handleMidiEvent (const juce::uint8* data, int numBytes) { engine.handleMidiEvent (data, numBytes); }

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
