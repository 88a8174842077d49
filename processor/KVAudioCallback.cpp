// The host's two calls into the processor: preparation for a sample rate and the audio
// callback. The processor pulls its parameters and cooks the engine's settings once per
// block; the engine does the rest (host sync, engine reset, MIDI, rendering).

#include "processor/KVEngineSettingsFromSnapshot.h"
#include "processor/KVQuorbelAudioProcessor.h"

void KVQuorbelAudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate, engineSettingsFrom (snapshot));
}

void KVQuorbelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    pullParameterSnapshot();
    engine.beginBlock (engineSettingsFrom (snapshot));

    if (snapshot.engineResetRequest.exchange (false))
        resetEngine();

    buffer.clear();

    const int numSamples = buffer.getNumSamples();
    syncToHost (numSamples);

    // Raw bytes only: copying a long event into a MidiMessage would allocate.
    int last = 0;
    for (const auto metadata : midi)
    {
        const int position = juce::jlimit (0, numSamples, metadata.samplePosition);
        renderSamples (buffer, last, position - last);
        handleMidiEvent (metadata.data, metadata.numBytes);
        last = position;
    }
    renderSamples (buffer, last, numSamples - last);
}

void KVQuorbelAudioProcessor::syncToHost (int numSamples)
{
    KVHostPosition host;
    bool hasPosition = false;

    if (snapshot.dawSync.load())
    {
        if (auto* playHead = getPlayHead())
        {
            if (const auto position = playHead->getPosition())
            {
                hasPosition = true;
                host.playing = position->getIsPlaying();
                if (const auto bpm = position->getBpm())
                {
                    host.hasTempo = true;
                    host.bpm = *bpm;
                }
                if (const auto ppq = position->getPpqPosition())
                {
                    host.hasPpq = true;
                    host.ppq = *ppq;
                }
            }
        }
    }

    engine.syncToHost (hasPosition ? &host : nullptr, numSamples);
}
