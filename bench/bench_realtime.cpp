// Real-time factor of the whole processor (audio seconds rendered per second of one
// core) at 48 kHz stereo in blocks of 256, for three named patches.

#include "bench/BenchmarkPatches.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double secondsPerRun = 20.0;

class BenchPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

struct Scenario
{
    const char* name;
    double targetFactor;
    double bpm;
    bool hostPlaying;
    std::function<void (KVQuorbelAudioProcessor&)> patch;
    bool midiSixteenths;
};

double runOnce (const Scenario& scenario)
{
    KVQuorbelAudioProcessor processor;
    if (scenario.patch)
        scenario.patch (processor);
    if (scenario.midiSixteenths)
        processor.setParameterById ("daw_sync", 0.0f);

    BenchPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (256);

    const auto totalBlocks = (juce::int64) (secondsPerRun * sampleRate / blockSize);
    const double sixteenthSamples = sampleRate * 60.0 / scenario.bpm / 4.0;
    double nextNote = 0.0;
    int note = 36;
    std::chrono::steady_clock::duration elapsed{};

    for (juce::int64 block = 0; block < totalBlocks; ++block)
    {
        const double start = (double)(block * blockSize);
        playHead.position = {};
        playHead.position.setIsPlaying (scenario.hostPlaying);
        playHead.position.setBpm (scenario.bpm);
        playHead.position.setPpqPosition (start / sampleRate * scenario.bpm / 60.0);

        midi.clear();
        while (scenario.midiSixteenths && nextNote < start + blockSize)
        {
            const int at = (int)(nextNote - start);
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), at);
            const int off = at + (int)(sixteenthSamples * 0.5);
            if (off < blockSize)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), off);
            note = 36 + (note - 36 + 7) % 36;
            nextNote += sixteenthSamples;
        }

        const auto before = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        elapsed += std::chrono::steady_clock::now() - before;
    }
    processor.setPlayHead (nullptr);
    return secondsPerRun / std::chrono::duration<double> (elapsed).count();
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    const Scenario scenarios[] = {
        {"default patch, sequencer at 120 BPM", 100.0, 120.0, true, nullptr, false},
        {"dense patch, sequencer at 120 BPM", 40.0, 120.0, true, applyDenseBenchmarkPatch, false},
        {"MIDI sixteenths at 180 BPM", 0.0, 180.0, false, nullptr, true},
    };

    std::printf ("ORNEX real-time factor, 48 kHz stereo, blocks of %d, best of 3 runs of %.0f s\n", blockSize,
                 secondsPerRun);
    for (const auto& scenario : scenarios)
    {
        double best = 0.0;
        for (int run = 0; run < 3; ++run)
            best = std::max (best, runOnce (scenario));
        const double coreShare = 100.0 / best;
        if (scenario.targetFactor > 0.0)
            std::printf ("  %-40s %8.1fx real time (%.2f %% of a core), target %.0fx: %s\n", scenario.name, best,
                         coreShare, scenario.targetFactor, best >= scenario.targetFactor ? "met" : "NOT met");
        else
            std::printf ("  %-40s %8.1fx real time (%.2f %% of a core)\n", scenario.name, best, coreShare);
    }
    return 0;
}
