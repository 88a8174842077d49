#include <gtest/gtest.h>

#include "RenderHarness.h"
#include "bench/BenchmarkPatches.h"
#include "engine/KVFastMath.h"

using namespace render_test;

namespace
{
// The benchmark's three patches, a few seconds each.
Settings benchmarkPatch (int which)
{
    Settings settings;
    settings.sampleRate = 48000.0;
    settings.numSamples = 48000 * 4;
    settings.blockSize = [] (juce::int64) { return 256; };
    if (which == 1)
        settings.configure = applyDenseBenchmarkPatch;
    if (which == 2)
    {
        settings.transport.playing = false;
        settings.transport.bpm = 180.0;
        for (int k = 0; k < 48; ++k)
        {
            const auto at = (juce::int64) (k * 48000.0 / 12.0);
            settings.midi.push_back (noteOn (at, 36 + (k * 7) % 36));
            settings.midi.push_back (noteOff (at + 2000, 36 + (k * 7) % 36));
        }
    }
    return settings;
}
} // namespace

// The approximated tanh and exp must leave the sound as the standard functions make it:
// the difference of the two renders stays 80 dB below the reference.
TEST (MathPolicy, ApproximationsStayEightyDecibelsBelowTheStandardRender)
{
    for (int which = 0; which < 3; ++which)
    {
        juce::AudioBuffer<float> reference;
        {
            const KVFastMath::StandardFunctionsScope standardFunctions;
            KVQuorbelAudioProcessor referenceProcessor;
            reference = render (referenceProcessor, benchmarkPatch (which));
        }
        KVQuorbelAudioProcessor fastProcessor;
        const auto fast = render (fastProcessor, benchmarkPatch (which));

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
        std::printf ("patch %d: difference %.1f dB below the reference\n", which, -decibels);
        EXPECT_LT (decibels, -80.0) << "patch " << which;
    }
}
