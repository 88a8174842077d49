/*
 * Drives a plug-in through an offline render: the constructor prepares it at a fixed rate and
 * block size and installs the renderer's play head, and render cuts each request into blocks of at
 * most blockSize samples. For each block it calls beforeBlock, copies the scheduled MIDI events
 * that fall inside the block into blockEvents at offsets from the block start, and processes the
 * block in place in the output buffer. It then advances the play head and the running sample
 * count, so the next call continues the same timeline.
 */
#include "tools/hosting/OfflineRenderer.h"

#include <cmath>

namespace hosting
{
OfflineRenderer::OfflineRenderer (juce::AudioProcessor& pluginToRender, double rate, int maximumBlockSize)
    : plugin (pluginToRender)
    , sampleRate (rate)
    , blockSize (maximumBlockSize)
{
    jassert (sampleRate > 0.0 && blockSize > 0);
    playHead.prepare (sampleRate);
    // Set before prepareToPlay so the offline mode is already in effect when the plug-in prepares.
    plugin.setNonRealtime (true);
    plugin.setPlayHead (&playHead);
    plugin.prepareToPlay (sampleRate, blockSize);
}

OfflineRenderer::~OfflineRenderer()
{
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
}

void OfflineRenderer::addMidiEvent (const juce::MidiMessage& message, juce::int64 samplePosition)
{
    // MidiBuffer counts in int; that covers hours of audio at any usual rate.
    jassert (samplePosition >= 0 && samplePosition <= std::numeric_limits<int>::max());
    scheduledEvents.addEvent (message, (int)samplePosition);
}

void OfflineRenderer::addMidiEvents (const juce::MidiBuffer& eventsAtSamplePositions)
{
    scheduledEvents.addEvents (eventsAtSamplePositions, 0, -1, 0);
}

juce::AudioBuffer<float> OfflineRenderer::render (int numSamples)
{
    // Sized for the larger of inputs and outputs because processBlock uses one buffer for both;
    // the input channels stay silent since the buffer is cleared.
    const int numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> output (numChannels, numSamples);
    output.clear();

    for (int done = 0; done < numSamples;)
    {
        const int length = juce::jmin (blockSize, numSamples - done);
        const auto blockStart = samplesRendered;

        if (beforeBlock)
            beforeBlock (blockStart);

        blockEvents.clear();

        // findNextSamplePosition jumps to the first event at or after blockStart; scheduled events
        // stay in the buffer across calls and earlier ones are simply skipped.
        for (auto it = scheduledEvents.findNextSamplePosition ((int)blockStart); it != scheduledEvents.cend(); ++it)
        {
            const auto event = *it;

            if (event.samplePosition >= blockStart + length)
                break;

            blockEvents.addEvent (event.data, event.numBytes, (int)(event.samplePosition - blockStart));
        }

        // A view onto the output starting at sample done, so the plug-in writes straight into the
        // result.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), numChannels, done, length);
        plugin.processBlock (block, blockEvents);

        playHead.advance (length);
        samplesRendered += length;
        done += length;
    }

    return output;
}

juce::AudioBuffer<float> OfflineRenderer::renderSeconds (double seconds)
{
    // Example: 1.5 s at 48000 Hz rounds to 72000 samples.
    return render ((int)std::llround (seconds * sampleRate));
}
} // namespace hosting
