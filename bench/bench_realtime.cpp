// Real-time factor of the whole processor (audio seconds rendered per second of one
// core) at 48 kHz stereo in blocks of 256 for three named patches, as the best whole run
// and as each block's best over the runs; how far each patch's render lies below the same
// render with the standard math functions; and what one instance costs while 1, 4 or 8
// instances render at once on threads of their own (run it unpinned for those).
//
//   bench_realtime              every section
//   bench_realtime --speed N    the real-time factors alone, best of N runs (for A/B runs of two builds)
//   bench_realtime --render P [FILE]   one untimed run of patch P (default, dense or midi), for a
//                                      profiler; FILE gets the output's raw floats

#include "bench/BenchmarkPatches.h"
#include "engine/KVFastMath.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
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

// Renders one run and returns its real-time factor; the output is kept in `output`
// (both channels one after the other) and each block's time in `blockSeconds` when given.
double runOnce (const Scenario& scenario, std::vector<float>* output = nullptr,
                std::vector<double>* blockSeconds = nullptr)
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
    if (output != nullptr)
        output->assign ((size_t)(2 * totalBlocks * blockSize), 0.0f);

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
        const auto blockTime = std::chrono::steady_clock::now() - before;
        elapsed += blockTime;
        if (blockSeconds != nullptr)
            blockSeconds->push_back (std::chrono::duration<double> (blockTime).count());

        if (output != nullptr)
            for (int c = 0; c < 2; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize,
                           output->begin() + (std::ptrdiff_t) ((size_t)c * output->size() / 2 + (size_t)start));
    }
    processor.setPlayHead (nullptr);
    return secondsPerRun / std::chrono::duration<double> (elapsed).count();
}

// The approximated render's difference from the standard-function render, in dB below
// the standard render's level.
double decibelsBelowStandardRender (const Scenario& scenario)
{
    std::vector<float> standard, approximated;
    {
        const KVFastMath::StandardFunctionsScope standardFunctions;
        runOnce (scenario, &standard);
    }
    runOnce (scenario, &approximated);
    double difference = 0.0, level = 0.0;
    for (size_t i = 0; i < standard.size(); ++i)
    {
        const double e = (double)approximated[i] - standard[i];
        difference += e * e;
        level += (double)standard[i] * standard[i];
    }
    return -10.0 * std::log10 (std::max (difference, 1.0e-300) / level);
}

// Runs `instances` renders of the scenario at once, each on its own thread, started
// together; returns the slowest and the mean of their real-time factors.
std::pair<double, double> runConcurrently (const Scenario& scenario, int instances)
{
    std::vector<double> factors ((size_t)instances, 0.0);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < instances; ++t)
        threads.emplace_back (
            [&, t]
            {
                ready.fetch_add (1);
                while (ready.load() < instances)
                    std::this_thread::yield();
                factors[(size_t)t] = runOnce (scenario);
            });
    for (auto& thread : threads)
        thread.join();
    double slowest = factors[0], sum = 0.0;
    for (double f : factors)
    {
        slowest = std::min (slowest, f);
        sum += f;
    }
    return {slowest, sum / instances};
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const Scenario scenarios[] = {
        {"default patch, sequencer at 120 BPM", 60.0, 120.0, true, nullptr, false},
        {"dense patch, sequencer at 120 BPM", 45.0, 120.0, true, applyDenseBenchmarkPatch, false},
        {"MIDI sixteenths at 180 BPM", 65.0, 180.0, false, nullptr, true},
    };

    if ((argc == 3 || argc == 4) && std::strcmp (argv[1], "--render") == 0)
    {
        const char* names[] = {"default", "dense", "midi"};
        for (int k = 0; k < 3; ++k)
        {
            if (std::strcmp (argv[2], names[k]) != 0)
                continue;
            std::vector<float> output;
            runOnce (scenarios[k], argc == 4 ? &output : nullptr);
            if (argc == 4)
            {
                // The raw floats, left channel then right, to compare two builds bit for bit.
                std::FILE* file = std::fopen (argv[3], "wb");
                if (file == nullptr ||
                    std::fwrite (output.data(), sizeof (float), output.size(), file) != output.size())
                    return 1;
                std::fclose (file);
            }
            return 0;
        }
        std::fprintf (stderr, "unknown patch %s (default, dense or midi)\n", argv[2]);
        return 2;
    }
    const bool speedOnly = argc == 3 && std::strcmp (argv[1], "--speed") == 0;
    const int runs = speedOnly ? std::max (1, std::atoi (argv[2])) : 3;

    std::printf ("ORNEX real-time factor, 48 kHz stereo, blocks of %d, best of %d runs of %.0f s\n", blockSize, runs,
                 secondsPerRun);
    // Other load on the machine slows whole runs; every block's best time over the runs
    // shows the cost with that load mostly filtered out (the renders are identical).
    std::printf ("  %-40s %10s %16s\n", "", "best run", "best per block");
    for (const auto& scenario : scenarios)
    {
        double best = 0.0;
        std::vector<double> blockBest;
        for (int run = 0; run < runs; ++run)
        {
            std::vector<double> blocks;
            best = std::max (best, runOnce (scenario, nullptr, &blocks));
            if (blockBest.empty())
                blockBest = blocks;
            for (size_t b = 0; b < blocks.size(); ++b)
                blockBest[b] = std::min (blockBest[b], blocks[b]);
        }
        double blockTotal = 0.0;
        for (double seconds : blockBest)
            blockTotal += seconds;
        const double perBlock = secondsPerRun / blockTotal;
        std::printf ("  %-40s %9.1fx %15.1fx  (%.2f %% of a core), target %.0fx: %s\n", scenario.name, best, perBlock,
                     100.0 / best, scenario.targetFactor, best >= scenario.targetFactor ? "met" : "NOT met");
    }

    if (speedOnly)
        return 0;

    std::printf ("\nDifference from the standard-function render (%.0f s, both channels)\n", secondsPerRun);
    const Scenario resonant{"resonant patch (untimed)", 0.0, 120.0, true, applyResonantBenchmarkPatch, false};
    for (const auto* scenario : {&scenarios[0], &scenarios[1], &scenarios[2], &resonant})
        std::printf ("  %-40s %8.1f dB below\n", scenario->name, decibelsBelowStandardRender (*scenario));

    std::printf ("\nInstances rendering at once, one thread each (%s; %u hardware threads)\n", scenarios[0].name,
                 std::thread::hardware_concurrency());
    for (const int instances : {1, 4, 8})
    {
        const auto [slowest, mean] = runConcurrently (scenarios[0], instances);
        std::printf ("  %d at once: %6.1fx real time each on average, slowest %6.1fx (%.2f %% of a core each)\n",
                     instances, mean, slowest, 100.0 / mean);
    }
    return 0;
}
