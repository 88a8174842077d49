#pragma once

#include "processor/KVParameterOrders.h"
#include "processor/KVParameterSnapshot.h"
#include "processor/KVParameterValue.h"
#include "engine/KVVoiceEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <map>
#include <string>
#include <tuple>

// The framework's class of a row's parameter objects, in the order of KVParameterClass.
template<KVParam row>
using KVParameterObject = std::tuple_element_t<static_cast<std::size_t> (parameterRow (row).kind),
                                               std::tuple<juce::AudioParameterFloat, juce::AudioParameterInt,
                                                          juce::AudioParameterChoice, juce::AudioParameterBool>>;

// The plug-in's audio processor as the host drives it through JUCE's VST3 wrapper:
// one stereo (or mono) output bus, MIDI in, the parameters of the table with their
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
    // The plain value the init patch gives a parameter (where the editor's knobs return).
    static float initPatchValueOf (KVParameterRef parameter);

    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& name);

    // The parameter that a row and number name (null for a ref outside the table), and the id it
    // is registered under.
    juce::RangedAudioParameter* parameterFor (KVParameterRef ref) const;
    static juce::String parameterId (KVParameterRef ref);
    static juce::String parameterName (KVParameterRef ref);

    // The same, typed by its row's class: parameterFor<KVParam::filterCutoff>() is the
    // juce::AudioParameterFloat of "filter_cutoff", parameterFor<KVParam::lfoRate> (2) that of "lfo3_rate".
    template<KVParam row>
    KVParameterObject<row>* parameterFor (int index = 0) const
    {
        return static_cast<KVParameterObject<row>*> (parameterFor (KVParameterRef{row, index}));
    }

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
    // Parameter handles: non-owning, filled once by the constructor.

    std::map<std::string, juce::RangedAudioParameter*> parameterMap;

private:
    // Every parameter at its slot in row order (parameterSlot): a row's family members one after another.
    std::array<juce::RangedAudioParameter*, numParameters> parameterHandles{};

    // Creates every parameter of the table into its handle and registers them in host order.
    void createParameters();
    void registerParameter (const juce::String& id, juce::RangedAudioParameter* parameter);
    juce::RangedAudioParameter* findParameter (const juce::String& id) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQuorbelAudioProcessor)
};
