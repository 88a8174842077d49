/*
 * Checks the voice oscillator: pitch within a cent over the whole keyboard and tune range, hard
 * sync of VCO2 to VCO1, DC removal, the designed levels and harmonic fade of the wave shapes,
 * agreement between the approximated and standard-sine waves, seeded start phases, and recovery
 * from bad rates and frequencies. An oscillator is set up as seed, then prepare, then waveform and
 * frequency. Each generateSample returns the main output and a flag that is set on the sample
 * where the phase wrapped. Tests read mainPhase and may write it, as the sync test does.
 */
#include "engine/KVVoiceOscillator.h"
#include "VoiceSignalMeasure.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Two different seeds, so the two oscillators start at different phases.
constexpr uint32_t vco1Seed = 0xA341316Cu;
constexpr uint32_t vco2Seed = 0xC8013EA4u;
const char* const waveNames[] = {"triangle", "square", "saw"};

KVVoiceOscillator preparedOscillator (double sampleRate, int waveform, double hz, uint32_t seed = vco1Seed)
{
    KVVoiceOscillator osc;
    // The seed is set before prepare, because prepare sets the start phase from it.
    osc.setSeed (seed);
    osc.prepare (sampleRate);
    osc.waveform = waveform;
    osc.baseFrequency = hz;
    return osc;
}

std::vector<float> render (KVVoiceOscillator& osc, size_t count)
{
    std::vector<float> out (count);
    // Only the main output is kept.
    for (auto& sample : out)
        sample = osc.generateSample().main;
    return out;
}

// The pitch the render loop hands over (frequency clamped to 1..20000 Hz) and the speed
// limit of 0.45 cycles per sample that the oscillator itself applies.
double expectedFundamental (int note, double tune, double sampleRate)
{
    // For example note 69 with tune 12.5 gives 440 x 2^(12.5/12), about 906 Hz. Note 127 with tune
    // 60 at 44100 Hz is first held at 20000 and then at 19845.
    const double hz = std::clamp (440.0 * std::exp2 ((note + tune - 69.0) / 12.0), 1.0, 20000.0);
    return std::min (hz, 0.45 * sampleRate);
}
} // namespace

TEST (VoiceOscillatorPitch, FundamentalIsWithinACentOverKeyboardAndTuneRange)
{
    struct Row
    {
        int note;
        double tune;
        double sampleRate;
    };
    const Row rows[] = {
        {0, 0.0, 48000.0},    {21, 0.0, 48000.0},   {36, 0.0, 48000.0},    {57, 0.0, 48000.0},   {69, 0.0, 48000.0},
        {81, 0.0, 48000.0},   {96, 0.0, 48000.0},   {108, 0.0, 48000.0},   {127, 0.0, 48000.0},  {0, -60.0, 48000.0},
        {24, -60.0, 48000.0}, {0, 60.0, 48000.0},   {127, -60.0, 48000.0}, {69, -0.37, 48000.0}, {69, 12.5, 48000.0},
        {100, 30.0, 48000.0}, {127, 60.0, 48000.0}, {60, 0.0, 44100.0},    {117, 7.0, 44100.0},  {33, -24.0, 44100.0},
        {127, 60.0, 44100.0}, // above 0.45 x 44100 Hz: held at 19845 Hz
    };

    for (int wave = 0; wave < 3; ++wave)
    {
        for (const auto& row : rows)
        {
            const double expected = expectedFundamental (row.note, row.tune, row.sampleRate);
            SCOPED_TRACE (testing::Message() << waveNames[wave] << " note " << row.note << " tune " << row.tune
                                             << " at " << row.sampleRate << " Hz, expected " << expected << " Hz");
            auto osc =
                preparedOscillator (row.sampleRate, wave,
                                    std::clamp (440.0 * std::exp2 ((row.note + row.tune - 69.0) / 12.0), 1.0, 20000.0));
            // The first 2048 samples are thrown away, so the measurement starts after the
            // oscillator's startup.
            render (osc, 2048);
            // samplesForFundamental sets the length so the peak search has enough periods to
            // resolve a cent.
            const auto signal = render (osc, voicetest::samplesForFundamental (expected, row.sampleRate));
            const double measured = voicetest::measureFundamental (signal, row.sampleRate, expected);
            EXPECT_NEAR (voicetest::centsBetween (measured, expected), 0.0, 1.0) << "measured " << measured << " Hz";
        }
    }
}

TEST (VoiceOscillatorPitch, HardSyncLocksVco2ToVco1Period)
{
    const double sampleRate = 48000.0;
    const double f1 = 220.0;
    // 550 Hz gives 2.5 VCO2 cycles per VCO1 cycle, so free running alternates between 2 and 3
    // wraps while sync cuts every cycle at 2.
    const double f2 = 2.5 * f1; // two natural VCO2 cycles and a half per VCO1 cycle

    for (int wave = 0; wave < 3; ++wave)
    {
        SCOPED_TRACE (waveNames[wave]);
        for (bool sync : {true, false})
        {
            auto vco1 = preparedOscillator (sampleRate, wave, f1, vco1Seed);
            auto vco2 = preparedOscillator (sampleRate, wave, f2, vco2Seed);
            std::vector<float> out2;
            std::vector<int> vco2WrapsPerCycle;
            int wrapsThisCycle = 0;
            bool firstCycleSeen = false;

            for (int n = 0; n < 96000; ++n)
            {
                const auto o1 = vco1.generateSample();
                // On each VCO1 wrap, the count for the finished cycle is stored (the first,
                // partial cycle is skipped). With sync on, VCO2's phase is reset before its next
                // sample.
                if (o1.wrapped)
                {
                    if (firstCycleSeen)
                        vco2WrapsPerCycle.push_back (wrapsThisCycle);
                    firstCycleSeen = true;
                    wrapsThisCycle = 0;
                    if (sync)
                        vco2.mainPhase = 0.0;
                }
                const auto o2 = vco2.generateSample();
                if (o1.wrapped && sync)
                {
                    // After the reset and one sample, the phase is one increment, 550 / 48000
                    // (about 0.0115).
                    EXPECT_NEAR (vco2.mainPhase, f2 / sampleRate, 1e-5) << "the sample after a reset starts at phase 0";
                }
                wrapsThisCycle += o2.wrapped ? 1 : 0;
                out2.push_back (o2.main);
            }

            const bool alwaysTwo =
                std::all_of (vco2WrapsPerCycle.begin(), vco2WrapsPerCycle.end(), [] (int wraps) { return wraps == 2; });
            // The first 0.1 s is left out of the spectral checks.
            const std::vector<float> tail (out2.begin() + 4800, out2.end());
            // A synced VCO2 repeats every 220 Hz period and so has energy at 220 Hz. A
            // free-running 550 Hz wave has partials only at multiples of 550.
            const double atF1 = voicetest::magnitudeAt (tail, sampleRate, f1);
            if (sync)
            {
                EXPECT_TRUE (alwaysTwo) << "every VCO1 cycle holds the same VCO2 cycles";
                EXPECT_GT (atF1, 0.05) << "the synced VCO2 repeats at VCO1's period";
                const double measured = voicetest::measureFundamental (tail, sampleRate, f1);
                EXPECT_NEAR (voicetest::centsBetween (measured, f1), 0.0, 1.0);
            }
            else
            {
                EXPECT_FALSE (alwaysTwo);
                EXPECT_LT (atF1, 0.01) << "free-running VCO2 has nothing at VCO1's frequency";
            }
        }
    }
}

TEST (VoiceOscillatorOutput, DcBlockerLeavesNoOffset)
{
    // The square's unequal halves and the clipper's even-order bias both put DC in before the blocker.
    for (int wave = 0; wave < 3; ++wave)
    {
        for (double hz : {55.0, 220.0, 1500.0})
        {
            SCOPED_TRACE (testing::Message() << waveNames[wave] << " at " << hz << " Hz");
            const double sampleRate = 48000.0;
            auto osc = preparedOscillator (sampleRate, wave, hz);
            const auto signal = render (osc, 4 * 48000);
            // The mean over the last three seconds must be near zero. The RMS floor of 0.3 shows
            // that the blocker has not taken the signal away too.
            EXPECT_NEAR (voicetest::mean (signal, 48000, signal.size()), 0.0, 1e-3);
            EXPECT_GT (voicetest::rms (signal, 48000, signal.size()), 0.3);
        }
    }
}

TEST (VoiceOscillatorOutput, WaveShapesHoldTheirDesignedLevels)
{
    // Exact levels, so the standard sine rather than the approximated one.
    const KVFastMath::StandardFunctionsScope standardFunctions;
    using Osc = KVVoiceOscillator;
    // Added partials fade out between 90 and 500 Hz.
    EXPECT_EQ (Osc::harmonicFade (90.0), 1.0);
    EXPECT_EQ (Osc::harmonicFade (500.0), 0.0);
    // The fade is linear in Hz: 295 is the midpoint of 90 and 500, so it gives 0.5.
    EXPECT_NEAR (Osc::harmonicFade (295.0), 0.5, 1e-12);
    // Square halves sit at 0.985 and -1.015 before the added sine (which is +-0.025 above 500 Hz).
    EXPECT_NEAR (Osc::squareWave (0.25, 0.001, 0.5, 1000.0), 0.985 + 0.025, 1e-12);
    // The low half, -1.015, plus the added sine at its trough, -0.025.
    EXPECT_NEAR (Osc::squareWave (0.75, 0.001, 0.5, 1000.0), -1.015 - 0.025, 1e-12);
    // The saw's fundamental sine fades, its other partials do not.
    EXPECT_NEAR (Osc::sawWave (0.25, 0.001, 1000.0) - Osc::sawWave (0.25, 0.001, 60.0), -0.105, 1e-12);
}

// The approximated waves build their partials from one sine and cosine by angle-sum
// identities: over the whole cycle, at both ends of the fade, they must match the plain
// formulas with the standard sine.
TEST (VoiceOscillatorOutput, ApproximatedPartialsFollowTheStandardWaves)
{
    using Osc = KVVoiceOscillator;
    double worst = 0.0;
    // 60, 295 and 1000 Hz give full, half and no added partials.
    for (const double f : {60.0, 295.0, 1000.0})
        for (int i = 0; i < 4000; ++i)
        {
            const double p = i / 4000.0, inc = 0.004;
            const double fast[3] = {Osc::triangleWave (p, f), Osc::squareWave (p, inc, 0.5, f),
                                    Osc::sawWave (p, inc, f)};
            // The scope is created after the approximated values are computed and ends with each
            // pass, so fast and plain values alternate within one loop.
            const KVFastMath::StandardFunctionsScope standardFunctions;
            const double plain[3] = {Osc::triangleWave (p, f), Osc::squareWave (p, inc, 0.5, f),
                                     Osc::sawWave (p, inc, f)};
            for (int w = 0; w < 3; ++w)
                worst = std::max (worst, std::abs (fast[w] - plain[w]));
        }
    EXPECT_LT (worst, 1e-9);
}

TEST (VoiceOscillatorLifecycle, SeedsAndPreparationsStartAtDifferentPhases)
{
    KVVoiceOscillator vco1;
    KVVoiceOscillator vco2;
    vco1.setSeed (vco1Seed);
    vco2.setSeed (vco2Seed);
    vco1.prepare (48000.0);
    vco2.prepare (48000.0);
    // Different seeds must give different start phases.
    EXPECT_NE (vco1.mainPhase, vco2.mainPhase);

    const double firstPhase = vco1.mainPhase;
    vco1.prepare (48000.0);
    // A second prepare with the same seed must not repeat the first start phase.
    EXPECT_NE (vco1.mainPhase, firstPhase);
    for (const auto* osc : {&vco1, &vco2})
    {
        EXPECT_GE (osc->mainPhase, 0.0);
        EXPECT_LT (osc->mainPhase, 1.0);
    }
}

TEST (VoiceOscillatorFailures, BadRatesAndFrequenciesStayFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rates include NaN, infinities, zero, a negative rate, a tiny rate and a huge rate. After
    // prepare the stored rate must be finite and at least 1, and driftInterval at least 1.
    for (double rate : {nan, inf, -inf, 0.0, -44100.0, 0.5, 1e300})
    {
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        auto osc = preparedOscillator (rate, 2, 440.0);
        EXPECT_TRUE (std::isfinite (osc.sampleRate));
        EXPECT_GE (osc.sampleRate, 1.0);
        EXPECT_GE (osc.driftInterval, 1);
        EXPECT_TRUE (voicetest::allFinite (render (osc, 4096)));
    }

    for (double hz : {nan, inf, -inf, 0.0})
    {
        SCOPED_TRACE (testing::Message() << "frequency " << hz);
        // The square wave is rendered at each bad frequency. Setting 440 Hz afterwards must give
        // 440 Hz within a cent, so no bad phase is kept.
        auto osc = preparedOscillator (48000.0, 1, hz);
        EXPECT_TRUE (voicetest::allFinite (render (osc, 4096)));
        osc.baseFrequency = 440.0;
        const auto recovered = render (osc, 48000);
        EXPECT_TRUE (voicetest::allFinite (recovered));
        EXPECT_NEAR (voicetest::centsBetween (voicetest::measureFundamental (recovered, 48000.0, 440.0), 440.0), 0.0,
                     1.0);
    }
}
