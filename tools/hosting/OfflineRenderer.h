#pragma once

#include "tools/hosting/OfflinePlayHead.h"

namespace hosting
{
// Renders a plug-in offline in blocks of a fixed size, as a DAW bouncing a track does:
// MIDI events are scheduled at exact sample positions (counted from the first sample
// this renderer produces) and land in the block that contains them, at their offset.
// Consecutive render calls continue the same stream. Prepares the plug-in on
// construction and releases it on destruction; it owns the play head it installs.
class OfflineRenderer
{
public:
    OfflineRenderer (juce::AudioProcessor& plugin, double sampleRate, int blockSize);
    ~OfflineRenderer();

    OfflinePlayHead playHead;

    // Called before each block with the position of its first sample, for changes a
    // test wants at a block boundary (automation, transport, jumps).
    std::function<void (juce::int64 blockStartSample)> beforeBlock;

    void addMidiEvent (const juce::MidiMessage& message, juce::int64 samplePosition);
    void addMidiEvents (const juce::MidiBuffer& eventsAtSamplePositions);

    juce::AudioBuffer<float> render (int numSamples);
    juce::AudioBuffer<float> renderSeconds (double seconds);

    juce::int64 getSamplesRendered() const { return samplesRendered; }
    double getSampleRate() const { return sampleRate; }

private:
    juce::AudioProcessor& plugin;
    const double sampleRate;
    const int blockSize;
    juce::MidiBuffer scheduledEvents;
    juce::MidiBuffer blockEvents;
    juce::int64 samplesRendered = 0;

    JUCE_DECLARE_NON_COPYABLE (OfflineRenderer)
};
} // namespace hosting
