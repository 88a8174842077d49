#pragma once

// Offline rendering of the processor in-process: a play head a test can drive, MIDI
// at absolute sample positions, parameters set as a host would, and blocks of any size.

#include "processor/KVQuorbelAudioProcessor.h"

#include <cmath>
#include <functional>
#include <vector>

namespace render_test
{
// A host transport: tempo, playing flag and a position that advances with the samples.
struct Transport
{
    bool present = true;     // the processor has a play head at all
    bool hasPosition = true; // the play head gives a position in quarter notes
    bool hasTempo = true;
    bool playing = true;
    double bpm = 120.0;
    double startPpq = 0.0;
};

class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

struct MidiEvent
{
    juce::int64 sample = 0;
    std::vector<juce::uint8> bytes;
};

inline MidiEvent noteOn (juce::int64 sample, int note, int velocity = 100)
{
    return {sample, {0x90, (juce::uint8)note, (juce::uint8)velocity}};
}
inline MidiEvent noteOff (juce::int64 sample, int note)
{
    return {sample, {0x80, (juce::uint8)note, 0}};
}
inline MidiEvent controller (juce::int64 sample, int number, int value)
{
    return {sample, {0xB0, (juce::uint8)number, (juce::uint8)value}};
}

inline juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

// Sets a parameter in its plain units, as host automation would; the next block pulls it.
inline void setParameter (juce::AudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = findParameter (processor, id);
    jassert (parameter != nullptr);
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

struct Settings
{
    double sampleRate = 48000.0;
    int channels = 2;
    juce::int64 numSamples = 48000;
    Transport transport;
    std::vector<MidiEvent> midi;
    // Block size for the block starting at a sample (constant unless a test varies it).
    std::function<int (juce::int64)> blockSize = [] (juce::int64) { return 512; };
    // Sets up the patch before preparation (its values are pulled before prepareToPlay).
    std::function<void (KVQuorbelAudioProcessor&)> configure;
    // When set, gives the host position at a block's first sample (loops, jumps, stops).
    std::function<void (Transport&, double& ppq, juce::int64 start)> transportAt;
    // Called before each block with its first sample, e.g. to automate parameters.
    std::function<void (KVQuorbelAudioProcessor&, juce::int64)> beforeBlock;
};

// Renders the whole run into one buffer; the processor is prepared first.
inline juce::AudioBuffer<float> render (KVQuorbelAudioProcessor& processor, const Settings& settings)
{
    const auto layout = settings.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor.setChannelLayoutOfBus (false, 0, layout);

    TestPlayHead playHead;
    processor.setPlayHead (settings.transport.present ? &playHead : nullptr);
    if (settings.configure)
        settings.configure (processor);
    processor.pullParameterSnapshot();
    processor.prepareToPlay (settings.sampleRate, 512);

    juce::AudioBuffer<float> output (settings.channels, (int)settings.numSamples);
    output.clear();
    juce::AudioBuffer<float> block (settings.channels, 4096);
    juce::MidiBuffer midi;

    for (juce::int64 start = 0; start < settings.numSamples;)
    {
        const int n = (int)std::min<juce::int64> (settings.blockSize (start), settings.numSamples - start);
        if (settings.beforeBlock)
            settings.beforeBlock (processor, start);

        auto transport = settings.transport;
        double ppq = transport.startPpq + (double)start / settings.sampleRate * transport.bpm / 60.0;
        if (settings.transportAt)
            settings.transportAt (transport, ppq, start);
        playHead.position = {};
        playHead.position.setIsPlaying (transport.playing);
        if (transport.hasTempo)
            playHead.position.setBpm (transport.bpm);
        if (transport.hasPosition)
            playHead.position.setPpqPosition (ppq);

        midi.clear();
        for (const auto& event : settings.midi)
            if (event.sample >= start && event.sample < start + n)
                midi.addEvent (event.bytes.data(), (int)event.bytes.size(), (int)(event.sample - start));

        block.setSize (settings.channels, n, false, false, true);
        processor.processBlock (block, midi);
        for (int c = 0; c < settings.channels; ++c)
            output.copyFrom (c, (int)start, block, c, 0, n);
        start += n;
    }

    processor.setPlayHead (nullptr);
    return output;
}

inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t)a.getNumSamples()) != 0)
            return false;
    return true;
}

inline double rms (const float* data, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double)data[i] * data[i];
    return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
}

inline float peak (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    float result = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < start + length; ++i)
            result = std::max (result, std::abs (buffer.getSample (c, i)));
    return result;
}
} // namespace render_test
