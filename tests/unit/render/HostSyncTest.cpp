/*
 * Renders the processor through the harness at 48 kHz and 120 BPM in 250-sample blocks. It records
 * sequencer 1's displayed step in the middle of every sixteenth and checks how the sequencer
 * follows the host: pre-roll from a negative position, loop jumps at negative and positive
 * positions, stop and restart, and the size of position jump that forces a re-seek. A last test
 * feeds invalid tempi and sample rates and requires finite output and a clamped tempo.
 */
#include <gtest/gtest.h>

#include "RenderHarness.h"

using namespace render_test;

namespace
{
constexpr double rate = 48000.0;
// 120 BPM is 2 quarters per second, so a sixteenth lasts 0.125 s, which is 6000 samples at 48 kHz.
constexpr int sixteenthSamples = 6000; // at 120 BPM
// 6000 / 250 = 24 blocks per sixteenth, so one block starts exactly at the middle, sample 3000.
constexpr int blockSamples = 250;      // divides a sixteenth

// The step shown in the middle of every sixteenth of a run.
std::vector<int> stepsPerSixteenth (Settings settings, std::function<void (KVQuorbelAudioProcessor&)> configure)
{
    KVQuorbelAudioProcessor processor;
    std::vector<int> steps;
    settings.sampleRate = rate;
    settings.blockSize = [] (juce::int64) { return blockSamples; };
    settings.configure = configure;
    // Captures steps by reference, which is valid because render finishes before the function
    // returns.
    settings.beforeBlock = [&] (KVQuorbelAudioProcessor& p, juce::int64 start)
    {
        if (start % sixteenthSamples == sixteenthSamples / 2)
            steps.push_back (p.getSnapshot().getSeq1DisplayedStep());
    };
    render (processor, settings);
    return steps;
}

std::function<void (KVQuorbelAudioProcessor&)> lengthAndDirection (int length, int direction)
{
    return [=] (KVQuorbelAudioProcessor& p)
    {
        setParameter (p, "seq1_length", (float)length);
        setParameter (p, "seq1_direction", (float)direction);
    };
}
} // namespace

TEST (HostSync, PreRollKeepsBarOneOnTheStepItsPositionSelects)
{
    for (int direction = 0; direction < 4; ++direction)
    {
        Settings straight;
        straight.numSamples = 16 * sixteenthSamples;
        const auto expected = stepsPerSixteenth (straight, lengthAndDirection (5, direction));

        Settings countIn = straight;
        // -1.75 quarters is 7 sixteenths, so position 0 is reached after 7 × 6000 samples.
        countIn.transport.startPpq = -1.75; // seven sixteenths of pre-roll
        countIn.numSamples += 7 * sixteenthSamples;
        const auto steps = stepsPerSixteenth (countIn, lengthAndDirection (5, direction));

        ASSERT_EQ (steps.size(), expected.size() + 7);
        EXPECT_EQ (std::vector<int> (steps.begin() + 7, steps.end()), expected) << "direction " << direction;
        if (direction == 0)
        {
            // With length 5, the pre-roll sixteenths -7 to -1 taken modulo 5 give 3, 4, 0, 1, 2,
            // 3, 4, so bar one lands on step 0 as in the straight run.
            EXPECT_EQ (std::vector<int> (steps.begin(), steps.begin() + 7), (std::vector<int>{3, 4, 0, 1, 2, 3, 4}));
        }
    }
}

TEST (HostSync, LoopJumpsReseekAtNegativeAndPositivePositions)
{
    for (const double loopStart : {-2.0, 4.0})
    {
        // Two passes over one quarter note (four sixteenths), then the host jumps back.
        Settings looped;
        looped.numSamples = 8 * sixteenthSamples;
        looped.transportAt = [loopStart] (Transport&, double& ppq, juce::int64 start)
        {
            // Elapsed quarters at 120 BPM; fmod wraps every quarter, so the 8 sixteenths form two
            // passes of 4.
            const double elapsed = (double)start / rate * 2.0;
            ppq = loopStart + std::fmod (elapsed, 1.0);
        };
        const auto steps = stepsPerSixteenth (looped, lengthAndDirection (8, 0));
        ASSERT_EQ (steps.size(), 8u);
        EXPECT_EQ (std::vector<int> (steps.begin(), steps.begin() + 4),
                   std::vector<int> (steps.begin() + 4, steps.end()))
            << "loop at " << loopStart;
    }
}

TEST (HostSync, StopRewindsOnceAndRestartPlaysFromThePosition)
{
    Settings settings;
    settings.numSamples = 12 * sixteenthSamples;
    settings.transportAt = [] (Transport& t, double& ppq, juce::int64 start)
    {
        // The host plays sixteenths 0 to 4, stops for 5 to 7 with ppq held at 1.25, then restarts
        // from 0 at sample 48000. Backwards over 8 steps this shows 7 to 3, a single rewind to 7
        // while stopped, then 7 to 4 again.
        t.playing = start < 5 * sixteenthSamples || start >= 8 * sixteenthSamples;
        if (start >= 5 * sixteenthSamples)
            ppq = start >= 8 * sixteenthSamples ? (double)(start - 8 * sixteenthSamples) / rate * 2.0 : 1.25;
    };
    const auto steps = stepsPerSixteenth (settings, lengthAndDirection (8, 1));
    EXPECT_EQ (steps, (std::vector<int>{7, 6, 5, 4, 3, 7, 7, 7, 7, 6, 5, 4}));
}

TEST (HostSync, ReseeksOnlyOnAJumpOfMoreThanAHundredthOfAQuarter)
{
    for (const auto& [jump, reseeks] :
         std::vector<std::pair<double, bool>>{{0.0, false}, {0.009, false}, {0.011, true}, {-0.02, true}})
    {
        // The host jumps at sample 1000, while the first hit's trigger gate (2520
        // samples) is open; a re-seek closes it at once, which the "Gate" cable on the
        // filter cutoff makes audible before the next sixteenth.
        Settings settings;
        settings.sampleRate = rate;
        settings.numSamples = 3000;
        settings.blockSize = [] (juce::int64) { return blockSamples; };
        settings.configure = [] (KVQuorbelAudioProcessor& p)
        {
            setParameter (p, "patch1_source", 10.0f);
            setParameter (p, "patch1_destination", 9.0f);
            setParameter (p, "patch1_amount", 1.0f);
        };
        // Separate instances, so the reference run's state cannot carry into the jumped run.
        KVQuorbelAudioProcessor processor, reference;
        const auto straight = render (reference, settings);
        // The init-capture is needed because a structured binding cannot be captured directly in
        // C++17.
        settings.transportAt = [jump = jump] (Transport&, double& ppq, juce::int64 start)
        {
            if (start >= 1000)
                ppq += jump;
        };
        const auto output = render (processor, settings);

        bool same = true;
        // Exact sample equality on channel 0 from the jump at 1000 up to 2499.
        for (int i = 1000; i < 2500; ++i)
            same = same && output.getSample (0, i) == straight.getSample (0, i);
        EXPECT_EQ (!same, reseeks) << "jump " << jump;
    }
}

TEST (HostSync, BadTempiAndSampleRatesFallBack)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bpm : {nan, inf, -inf, 0.0, -120.0, 10.0, 5000.0})
    {
        KVQuorbelAudioProcessor processor;
        Settings settings;
        settings.numSamples = 24000;
        settings.transport.bpm = bpm;
        // The position advances one quarter per 24000 samples, independent of the reported tempo.
        settings.transportAt = [] (Transport&, double& ppq, juce::int64 start) { ppq = start / 24000.0; };
        const auto output = render (processor, settings);
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (0, i))) << bpm;
        // Whatever tempo the host reports, the snapshot's tempo stays within 20 to 3000.
        EXPECT_GE (processor.getSnapshot().getHostBpm(), 20.0f) << bpm;
        EXPECT_LE (processor.getSnapshot().getHostBpm(), 3000.0f) << bpm;
    }
    for (const double sampleRate : {nan, inf, 0.0, -44100.0, 0.5, 1.0e12})
    {
        KVQuorbelAudioProcessor processor;
        Settings settings;
        settings.sampleRate = sampleRate;
        settings.numSamples = 4000;
        // A note at sample 10, so there is sound to check at each invalid sample rate.
        settings.midi = {noteOn (10, 60)};
        const auto output = render (processor, settings);
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (0, i))) << sampleRate;
    }
}
