#include <gtest/gtest.h>

#include "RenderHarness.h"
#include "bench/BenchmarkPatches.h"
#include "engine/KVFastMath.h"

using namespace render_test;

namespace
{
struct Patch
{
    const char* name;
    int seconds;
};

// The benchmark's three patches, a few seconds each, and the resonant patch for 20 s:
// its self-oscillation turns small errors into a phase drift that grows with time.
const Patch patches[] = {{"default", 4}, {"dense", 4}, {"MIDI", 4}, {"resonant", 20}};

Settings patchSettings (int which)
{
    Settings settings;
    settings.sampleRate = 48000.0;
    settings.numSamples = 48000 * patches[which].seconds;
    settings.blockSize = [] (juce::int64) { return 256; };
    if (which == 1)
        settings.configure = applyDenseBenchmarkPatch;
    if (which == 2)
    {
        settings.transport.playing = false;
        settings.transport.bpm = 180.0;
        for (int k = 0; k < 12 * patches[which].seconds; ++k)
        {
            const auto at = (juce::int64) (k * 48000.0 / 12.0);
            settings.midi.push_back (noteOn (at, 36 + (k * 7) % 36));
            settings.midi.push_back (noteOff (at + 2000, 36 + (k * 7) % 36));
        }
    }
    if (which == 3)
        settings.configure = applyResonantBenchmarkPatch;
    return settings;
}
} // namespace

// The approximated functions must leave the sound as the standard functions make it:
// the difference of the two renders stays 100 dB below the reference.
TEST (MathPolicy, ApproximationsStayHundredDecibelsBelowTheStandardRender)
{
    for (int which = 0; which < 4; ++which)
    {
        juce::AudioBuffer<float> reference;
        {
            const KVFastMath::StandardFunctionsScope standardFunctions;
            KVQuorbelAudioProcessor referenceProcessor;
            reference = render (referenceProcessor, patchSettings (which));
        }
        KVQuorbelAudioProcessor fastProcessor;
        const auto fast = render (fastProcessor, patchSettings (which));

        double difference = 0.0, level = 0.0;
        for (int c = 0; c < reference.getNumChannels(); ++c)
            for (int i = 0; i < reference.getNumSamples(); ++i)
            {
                const double r = reference.getSample (c, i);
                difference += (fast.getSample (c, i) - r) * (fast.getSample (c, i) - r);
                level += r * r;
            }
        ASSERT_GT (level, 0.0);
        const double decibels = 10.0 * std::log10 (std::max (difference, 1.0e-300) / level);
        std::printf ("%s patch, %d s: difference %.1f dB below the reference\n", patches[which].name,
                     patches[which].seconds, -decibels);
        EXPECT_LT (decibels, -100.0) << patches[which].name << " patch";
    }
}
