/*
 * Tests a seeded sample-and-hold modulation source: how it draws values, maps its rate control to
 * a frequency in free and tempo-synced modes, slews toward each new value, and records and replays
 * a looped window of recent values. Each test builds a Source. Its setUp call mimics the start of
 * a processing block: rate and slew go in, then pending capture and restart requests are taken.
 * Its sample call mimics one rendered sample. The loop tests raise requests through the shared
 * block's atomic flags before setUp, because consumeRequests is where the tests see them take
 * effect. Exact expected values are pinned to the two fixed seeds.
 */
#include "engine/KVSampleHold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Fixed seeds: the exact values expected in the draw tests below belong to these two and change if
// either does.
constexpr uint32_t seed1 = 0x53A4D17B;
constexpr uint32_t seed2 = 0x9E3779B9;

struct Settings
{
    float rate = 0.5f;
    bool sync = false;
    float slew = 0.0f;
    bool loop = false;
    // Eight matches the eight loop buffer slots that the loop tests index.
    int loopLength = 8;
};

// A source prepared at a rate, drawing `steps` values at 1 per sample (a rate far
// above the sample rate steps on every sample).
struct Source
{
    // Prepares for the given rate and then resets, so a fresh source starts with its phase at 1
    // and takes a value on its first sample.
    explicit Source (uint32_t seed, double sampleRate = 48000.0)
        : sh (seed, shared)
    {
        sh.prepare (sampleRate);
        sh.reset();
    }

    // Mirrors a block start. The rate, sync and slew settings go in with the tempo first. Then
    // consumeRequests takes any pending capture or restart request and calls back for the loop
    // switch, which reads the stored settings.
    void setUp (Settings newSettings, double bpm = 120.0)
    {
        settings = newSettings;
        sh.setUpCall ({settings.rate, settings.sync, settings.slew}, bpm);
        sh.consumeRequests ([this] { return settings.loop; });
    }

    // One rendered sample, with the loop switch and length from the last setUp.
    float sample() { return sh.processSample (settings.loop, settings.loopLength); }

    // Declared before sh so it is constructed first: members are built in declaration order, and
    // sh's constructor is handed this object.
    KVSampleHoldShared shared;
    KVSampleHold sh;
    Settings settings;
};

// Settings that take a new value on every sample at a 1 Hz sample rate, no slew.
Settings everySample (bool loop = false, int loopLength = 8)
{
    Settings s;
    // At a sample rate of 1 Hz, a 20 Hz rate moves the phase past a full cycle on every sample, so
    // each sample draws a new value.
    s.rate = 1.0f; // 20 Hz
    s.slew = 0.0f;
    s.loop = loop;
    s.loopLength = loopLength;
    return s;
}

// Reference sequence: the first count outputs of a fresh source that steps every sample with no
// slew and no loop; later tests compare their draws against it.
std::vector<float> drawn (uint32_t seed, int count)
{
    Source source (seed, 1.0);
    source.setUp (everySample());
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back (source.sample());
    return values;
}
} // namespace

TEST (SampleHoldDraw, FirstValuesFromTheFixedSeeds)
{
    // Exact float equality locks the draw sequence; any change to the generator or to how its
    // state is scaled to an output changes these values.
    EXPECT_EQ (drawn (seed1, 4), (std::vector<float>{0.885818362236023f, -0.18908673524856567f, -0.8623292446136475f,
                                                     -0.9917935132980347f}));
    EXPECT_EQ (drawn (seed2, 4), (std::vector<float>{-0.9041107892990112f, -0.6380236148834229f, 0.4496835470199585f,
                                                     0.028586149215698242f}));
}

TEST (SampleHoldDraw, AResetDoesNotReseedAndTheFirstSampleTakesAValue)
{
    Source source (seed1, 1.0);
    source.setUp (everySample());
    source.sample();
    source.sample();
    // A reset after two draws puts the phase back at 1 and empties the history but leaves the
    // generator state alone.
    source.sh.reset();
    EXPECT_EQ (source.sh.phase, 1.0);
    EXPECT_EQ (source.sh.historyCount, 0);
    source.setUp (everySample());
    // The first sample after the reset steps at once and yields the third value of the unbroken
    // sequence, so no reseed took place.
    EXPECT_EQ (source.sample(), drawn (seed1, 3)[2]);
}

TEST (SampleHoldDraw, AZeroStateStepsToTheSeed)
{
    Source source (seed1, 1.0);
    // A zero state is forced before the first draw; that draw leaves the state equal to the seed,
    // and the next one moves it off zero.
    source.sh.rngState = 0;
    source.setUp (everySample());
    source.sample();
    EXPECT_EQ (source.sh.rngState, seed1);
    source.sample();
    EXPECT_NE (source.sh.rngState, 0u);
}

TEST (SampleHoldRate, SyncDivisionPicker)
{
    struct Row
    {
        float x;
        int index;
    };
    // 0.48 resolves to the same index as 0.5. Values below and above the control range clamp to
    // the first index and to 11. The rows at 1/14, 0.07 and 0.08 pin where index 0 gives way to
    // index 1.
    for (const auto& row : {Row{0.5f, 4}, Row{0.48f, 4}, Row{0.64f, 6}, Row{-1.0f, 0}, Row{2.0f, 11},
                            Row{1.0f / 14.0f, 0}, Row{0.07f, 0}, Row{0.08f, 1}, Row{0.9f, 10}})
        EXPECT_EQ (getSyncDivisionIndex (row.x), row.index) << "x " << row.x;

    // Each table point maps back to its own index, so the picker and the table agree.
    for (size_t i = 0; i < syncDivisionPoints.size(); ++i)
        EXPECT_EQ (getSyncDivisionIndex (syncDivisionPoints[i]), (int)i);
    // NaN falls back to the first index rather than giving an out-of-range one.
    EXPECT_EQ (getSyncDivisionIndex (std::nanf ("")), 0);
}

TEST (SampleHoldRate, FreeAndSyncedRates)
{
    // Free rates: 0 gives 0.02 Hz and 1 gives 20 Hz. 0.5 gives 0.632456 Hz, the geometric mean of
    // the two ends.
    EXPECT_NEAR (sampleHoldRate (0.0f, false, 120.0), 0.02, 1e-12);
    EXPECT_NEAR (sampleHoldRate (0.5f, false, 120.0), 0.632456, 1e-6);
    EXPECT_NEAR (sampleHoldRate (1.0f, false, 120.0), 20.0, 1e-9);

    // Index 9 is used as the sixteenth: at 120 bpm that is 2 beats per second times 4, so 8 Hz.
    const float sixteenth = syncDivisionPoints[9];
    EXPECT_NEAR (sampleHoldRate (sixteenth, true, 120.0), 8.0, 1e-9);
    EXPECT_NEAR (sampleHoldRate (sixteenth, true, 600.0), 400.0 / 60.0 * 4.0, 1e-9); // tempo held at 400
    // 5 bpm is expected to act as 20 bpm, so the tempo is also held at the low end.
    EXPECT_NEAR (sampleHoldRate (sixteenth, true, 5.0), 20.0 / 60.0 * 4.0, 1e-9);
    // 16 beats at 2 beats per second take 8 s, hence 1/8 Hz.
    EXPECT_NEAR (sampleHoldRate (0.0f, true, 120.0), 1.0 / 8.0, 1e-12); // 4 bars at 120
    EXPECT_NEAR (sampleHoldRate (0.5f, true, 120.0), 1.0, 1e-12);       // "1/2"
    EXPECT_NEAR (sampleHoldRate (0.64f, true, 120.0), 3.0, 1e-9);       // "1/4T"
    // A NaN control and a NaN tempo must still give a finite rate.
    EXPECT_TRUE (std::isfinite (sampleHoldRate (std::nanf (""), true, std::nan (""))));
    EXPECT_TRUE (std::isfinite (sampleHoldRate (std::nanf (""), false, 120.0)));
}

TEST (SampleHoldRate, SyncedSourceStepsAtTheTempo)
{
    struct Row
    {
        double bpm;
        int division;
        int expectedSteps; // over 12 s
    };
    // Expected steps are the rate times 12 s. A sixteenth at 120 bpm is 8 Hz, so 96 steps. At 600
    // bpm the tempo is held at 400, giving 26.67 Hz and 320 steps.
    for (const auto& row : {Row{120, 9, 96}, Row{120, 5, 24}, Row{90, 7, 36}, Row{600, 9, 320}, Row{150, 6, 45}})
    {
        Source source (seed1, 48000.0);
        auto settings = everySample();
        settings.rate = syncDivisionPoints[(size_t)row.division];
        settings.sync = true;
        source.setUp (settings, row.bpm);
        int steps = 0;
        // The first sample takes a value (phase starts at 1); count the steps after it.
        source.sample();
        for (int s = 1; s < 48000 * 12; ++s)
        {
            // A step draws a new value, so a change in the generator state between samples marks
            // one step.
            const uint32_t state = source.sh.rngState;
            source.sample();
            steps += source.sh.rngState != state ? 1 : 0;
        }
        // One step of slack covers where the last phase wrap falls against the 12 s window.
        EXPECT_NEAR (steps, row.expectedSteps, 1) << "bpm " << row.bpm << " division " << row.division;
    }
}

TEST (SampleHoldSlew, CoefficientAndJumps)
{
    // Zero, tiny, negative and NaN slew all give a coefficient of 1, so the output jumps straight
    // to each held value.
    EXPECT_EQ (sampleHoldSlewCoefficient (0.0f, 48000.0), 1.0f);
    EXPECT_EQ (sampleHoldSlewCoefficient (0.0001f, 48000.0), 1.0f);
    EXPECT_EQ (sampleHoldSlewCoefficient (-0.5f, 48000.0), 1.0f);
    EXPECT_EQ (sampleHoldSlewCoefficient (std::nanf (""), 48000.0), 1.0f);
    // Slew 1 and anything above it give a 1.8 s time constant. At 0.0002 the constant is 0.0015 s
    // times 1200 to the power of the slew, and 0.0015 times 1200 is the same 1.8 s.
    EXPECT_NEAR (sampleHoldSlewCoefficient (1.0f, 48000.0), 1.0 - std::exp (-1.0 / (1.8 * 48000.0)), 1e-9);
    EXPECT_NEAR (sampleHoldSlewCoefficient (5.0f, 48000.0), 1.0 - std::exp (-1.0 / (1.8 * 48000.0)), 1e-9);
    EXPECT_NEAR (sampleHoldSlewCoefficient (0.0002f, 48000.0),
                 1.0 - std::exp (-1.0 / (0.0015 * std::pow (1200.0, 0.0002) * 48000.0)), 1e-6);

    // With slew 1 the output covers 1 - 1/e of a step in 1.8 s.
    Source source (seed1, 1000.0);
    auto settings = everySample();
    settings.rate = 0.0f; // one step every 50 s
    settings.slew = 1.0f;
    source.setUp (settings);
    source.sample();
    const float target = source.sh.heldValue;
    // The first sample plus 1799 more make 1800 one-pole updates at 1 kHz, or 1.8 s. Starting from
    // zero, the output reaches 1 - exp(-1800 / 1800) of the target.
    for (int s = 1; s < 1800; ++s)
        source.sample();
    EXPECT_NEAR (source.sh.slewedValue / target, 1.0 - std::exp (-1.0), 1e-3);
}

TEST (SampleHoldLoop, ReplaysTheNewestValuesOldestFirst)
{
    const auto values = drawn (seed1, 10);
    // With 10 values drawn, length 4 replays values 6 to 9, oldest first.
    for (int length : {8, 4, 3, 2})
    {
        SCOPED_TRACE ("length " + std::to_string (length));
        Source source (seed1, 1.0);
        source.setUp (everySample());
        for (int i = 0; i < 10; ++i)
            source.sample();

        // Capture is requested before setUp, so consumeRequests, seeing the loop switched on,
        // copies the history into the loop buffer.
        source.shared.captureRequest.exchange (true);
        source.setUp (everySample (true, length));
        const auto rng = source.sh.rngState;
        // Three rounds check that the replay wraps back to the window's first value.
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < length; ++i)
                EXPECT_EQ (source.sample(), values[(size_t)(10 - length + i)]) << "round " << round << " i " << i;
        EXPECT_EQ (source.sh.rngState, rng); // a loop draws nothing
    }
}

TEST (SampleHoldLoop, ShortHistoryFillsWithTheHeldValue)
{
    Source source (seed2, 1.0);
    source.setUp (everySample());
    // Only three values exist when the capture is taken, fewer than the eight the loop wants.
    const auto values = drawn (seed2, 3);
    for (int i = 0; i < 3; ++i)
        source.sample();
    const float held = source.sh.heldValue;
    source.shared.captureRequest.exchange (true);
    source.setUp (everySample (true, 8));
    // The five slots the history cannot fill come first and hold the held value; the three drawn
    // values follow, oldest first.
    for (size_t slot = 0; slot < 5; ++slot)
        EXPECT_EQ (source.shared.loopBuffer[slot].load(), held);
    for (size_t slot = 5; slot < 8; ++slot)
        EXPECT_EQ (source.shared.loopBuffer[slot].load(), values[slot - 5]);
    std::vector<float> replay;
    for (int i = 0; i < 8; ++i)
        replay.push_back (source.sample());
    EXPECT_EQ (replay, (std::vector<float>{held, held, held, held, held, values[0], values[1], values[2]}));
}

TEST (SampleHoldLoop, CaptureWhileTheLoopIsOffIsConsumedWithoutEffect)
{
    Source source (seed1, 1.0);
    source.setUp (everySample());
    source.sample();
    // A marker in slot 3 shows whether a capture wrote the buffer.
    source.shared.loopBuffer[3].store (0.25f);
    source.shared.captureRequest.exchange (true);
    source.setUp (everySample (false));
    // The request is cleared even though nothing is captured, so it cannot fire later when the
    // loop is switched on.
    EXPECT_FALSE (source.shared.captureRequest.load());
    EXPECT_EQ (source.shared.loopBuffer[3].load(), 0.25f);

    // The switch is read after the request is taken: a switch turned on together
    // with its request is seen.
    bool loopSwitch = false;
    source.shared.captureRequest.exchange (true);
    // This callback turns the switch on as it reports it, and the capture goes through. With one
    // value of history, slot 3 now holds the held value.
    source.sh.consumeRequests ([&loopSwitch] { return loopSwitch = true; });
    EXPECT_EQ (source.shared.loopBuffer[3].load(), source.sh.heldValue);
}

// A loop replaced from another thread (a state load) must never end mixed with a capture:
// one already taken is waited for and then overwritten, one still pending is dropped.
TEST (SampleHoldLoop, ReplacedLoopWinsOverACapture)
{
    const std::array<float, 8> loaded{0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f, 0.7f, -0.8f};

    Source source (seed1, 1.0);
    source.setUp (everySample());
    for (int i = 0; i < 8; ++i)
        source.sample();

    // The capture is taken; while it is being written the replacement starts and must wait.
    std::atomic<bool> replaced{false};
    std::thread loader;
    source.shared.captureRequest.exchange (true);
    // The switch callback runs after the capture request is taken. It starts the loader and sleeps
    // 50 ms, and replaceLoop must still be blocked when it checks.
    source.sh.consumeRequests (
        [&]
        {
            loader = std::thread (
                [&]
                {
                    source.shared.replaceLoop (loaded);
                    replaced.store (true);
                });
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            EXPECT_FALSE (replaced.load());
            return true;
        });
    // Once the capture ends the loader goes ahead, so the final buffer is the loaded one, not the
    // captured history.
    loader.join();
    for (size_t slot = 0; slot < 8; ++slot)
        EXPECT_EQ (source.shared.loopBuffer[slot].load(), loaded[slot]) << slot;

    // A capture raised before the replacement and not yet taken finds nothing to take.
    source.shared.captureRequest.exchange (true);
    // Replacing while a capture request is pending leaves nothing for the next consumeRequests to
    // take, so the loaded values survive.
    source.shared.replaceLoop (loaded);
    source.setUp (everySample (true, 8));
    for (size_t slot = 0; slot < 8; ++slot)
        EXPECT_EQ (source.shared.loopBuffer[slot].load(), loaded[slot]) << slot;
}

TEST (SampleHoldLoop, RestartBeginsTheNewWindowAtItsFirstValue)
{
    Source source (seed1, 1.0);
    for (int i = 0; i < 8; ++i)
        source.shared.loopBuffer[(size_t)i].store (0.1f * (float)i);
    source.setUp (everySample (true, 4));
    EXPECT_EQ (source.sample(), 0.4f);
    EXPECT_EQ (source.sample(), 0.5f);
    // The restart with length 3 moves the window to slots 5 to 7 and begins at its first value,
    // 0.5, even though 0.5 was just played; the fourth sample wraps back to it.
    source.shared.restartRequest.exchange (true);
    source.setUp (everySample (true, 3));
    EXPECT_FLOAT_EQ (source.sample(), 0.5f);
    EXPECT_FLOAT_EQ (source.sample(), 0.6f);
    EXPECT_FLOAT_EQ (source.sample(), 0.7f);
    EXPECT_FLOAT_EQ (source.sample(), 0.5f);
}

TEST (SampleHoldLoop, NoInputReadsOutOfBounds)
{
    Source source (seed1, 1.0);
    for (int i = 0; i < 8; ++i)
        source.shared.loopBuffer[(size_t)i].store (0.1f * (float)i);
    // A NaN and an out-of-range 7.0 in the buffer must not reach the output.
    source.shared.loopBuffer[7].store (std::nanf (""));
    source.shared.loopBuffer[6].store (7.0f);

    // Zero, negative, one, over-length and far-over-length loops, each starting from a read
    // position of -17, must all keep reads inside the eight slots and outputs within -1 to 1.
    for (int length : {0, -3, 1, 5, 9, 1000, 2})
    {
        source.sh.loopReadPos = -17;
        source.setUp (everySample (true, length));
        for (int i = 0; i < 20; ++i)
        {
            const float v = source.sample();
            EXPECT_TRUE (std::isfinite (v) && v >= -1.0f && v <= 1.0f) << "length " << length;
            EXPECT_GE (source.sh.loopReadPos, 0);
            EXPECT_LT (source.sh.loopReadPos, 8);
        }
    }

    // A ring write position or count outside the ring is wrapped, not trusted.
    std::array<float, 8> history{1, 2, 3, 4, 5, 6, 7, 8};
    std::array<std::atomic<float>, 8> loop{};
    // A write position of -3 wraps to 5 and a count of 12 is cut to 8, so the loop starts at
    // history slot 5, value 6, and ends at slot 4, value 5.
    captureSampleHoldLoop (history, -3, 12, 0.5f, loop);
    EXPECT_EQ (loop[0].load(), 6.0f); // (-3 - 8) mod 8 = 5
    EXPECT_EQ (loop[7].load(), 5.0f);
    // A negative count is taken as no history, so every slot gets the held value 0.5.
    captureSampleHoldLoop (history, 1000, -4, 0.5f, loop);
    EXPECT_EQ (loop[4].load(), 0.5f);

    // An out-of-range history write position is brought back into the ring by the next sample's
    // write.
    source.sh.historyWritePos = 99;
    source.setUp (everySample (false));
    source.sample();
    EXPECT_GE (source.sh.historyWritePos, 0);
    EXPECT_LT (source.sh.historyWritePos, 8);
}

TEST (SampleHoldDisplay, PublishedValueIsTheLastSlewedValue)
{
    Source source (seed1, 1.0);
    source.setUp (everySample());
    source.sample();
    // Sampling alone leaves the display value at zero. publishDisplayValue copies the last output,
    // and reset zeroes it again.
    EXPECT_EQ (source.shared.displayValue.load(), 0.0f);
    const float last = source.sample();
    source.sh.publishDisplayValue();
    EXPECT_EQ (source.shared.displayValue.load(), last);
    source.sh.reset();
    EXPECT_EQ (source.shared.displayValue.load(), 0.0f);
}
