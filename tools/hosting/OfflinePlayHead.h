#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hosting
{
// A DAW transport for offline renders: constant tempo in 4/4, a playing flag, and a
// position that starts at 0 and moves on only while playing, with an optional loop
// and jumps. The renderer advances it after each block, so a plug-in reads the
// position of the block's first sample. Not thread-safe: drive it from the thread
// that renders. It has no tempo map and no recording state.
class OfflinePlayHead : public juce::AudioPlayHead
{
public:
    double bpm = 120.0;
    bool playing = false;
    bool reportsTempo = true; // false acts as a host that sends no tempo

    void prepare (double newSampleRate);

    void setLoop (double startPpq, double endPpq);
    void clearLoop();
    void jumpTo (double ppq);
    void advance (int numSamples);

    double getPpqPosition() const { return ppq; }
    juce::int64 getTimeInSamples() const { return timeInSamples; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    static constexpr int beatsPerBar = 4;

    double samplesPerBeat() const { return sampleRate * 60.0 / bpm; }

    double sampleRate = 48000.0;
    double ppq = 0.0;
    juce::int64 timeInSamples = 0;
    bool looping = false;
    double loopStartPpq = 0.0;
    double loopEndPpq = 0.0;
};
} // namespace hosting
