// Feeds arbitrary bytes to setStateInformation, as a host or a damaged preset file could.
// After every input: each parameter lies within its range, the state it saves loads back to the
// same bytes with every stored value already inside its range, and a rendered block is finite.
// Any violation aborts, so libFuzzer keeps the input.

#include "processor/KVProcessorState.h"
#include "processor/KVQuorbelAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
struct Harness
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    KVQuorbelAudioProcessor processor;
    juce::MemoryBlock freshState;
    juce::AudioBuffer<float> buffer{2, 256};

    Harness()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        processor.getStateInformation (freshState);
    }
};

Harness& harness()
{
    static Harness instance;
    return instance;
}

// Every stored value in blob order, floats marked.
struct Flattener
{
    std::vector<std::pair<double, bool>> values;

    bool block (int) { return true; }

    template<typename T>
    void operator() (const T& value, const KVProcessorState::FieldId&)
    {
        values.emplace_back ((double)value, std::is_same<T, float>::value);
    }
};

// A continuous skewed range may move a float by its last bit on the way to the parameter and back.
bool sameValues (const KVStateFields& a, const KVStateFields& b)
{
    Flattener first, second;
    KVProcessorState::visitLayout (a, first);
    KVProcessorState::visitLayout (b, second);
    for (size_t i = 0; i < first.values.size(); ++i)
    {
        const auto [value, isFloat] = first.values[i];
        const auto tolerance = isFloat ? 1.0e-6 * std::max (1.0, std::abs (value)) : 0.0;
        if (std::abs (second.values[i].first - value) > tolerance)
            return false;
    }
    return a.presetName == b.presetName;
}

void require (bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf (stderr, "state fuzzer: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& h = harness();
    auto& processor = h.processor;

    // Each input starts from the same state, so a finding reproduces on its own.
    processor.setStateInformation (h.freshState.getData(), (int)h.freshState.getSize());
    processor.setStateInformation (data, (int)juce::jmin (size, (size_t)std::numeric_limits<int>::max()));

    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "a parameter left its range");
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    KVStateFields fields;
    require (KVProcessorState::decode (saved.getData(), (int)saved.getSize(), fields) ==
                 KVProcessorState::numFixedBlocks,
             "a saved state lacks blocks");
    juce::MemoryBlock resolved;
    KVProcessorState::encode (KVProcessorState::resolve (fields, KVProcessorState::numFixedBlocks, fields), resolved);
    require (resolved == saved, "a saved state holds a value outside its range");

    processor.setStateInformation (saved.getData(), (int)saved.getSize());
    juce::MemoryBlock savedAgain;
    processor.getStateInformation (savedAgain);
    KVStateFields again;
    KVProcessorState::decode (savedAgain.getData(), (int)savedAgain.getSize(), again);
    require (sameValues (fields, again), "a saved state does not load back to itself");

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8)100), 0);
    for (int block = 0; block < 2; ++block)
    {
        processor.processBlock (h.buffer, midi);
        midi.clear();
        for (int channel = 0; channel < h.buffer.getNumChannels(); ++channel)
            for (int i = 0; i < h.buffer.getNumSamples(); ++i)
                require (std::isfinite (h.buffer.getSample (channel, i)), "a rendered sample is not finite");
    }
    return 0;
}
