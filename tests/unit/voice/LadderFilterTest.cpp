/*
 * Checks the four-pole ladder filter's derived terms, frequency response, saturation,
 * self-oscillation, step arithmetic and recovery from non-finite values. run feeds a buffer
 * through the filter the way a render loop does: parameter smoothing first, then one host sample.
 * gainAt measures steady-state gain from a sine using that loop. ReferenceLadder restates the
 * oversampled step formula by formula and is compared bit for bit with the filter under the
 * standard-functions scope.
 */
#include "LadderFilterRig.h"
#include "VoiceSignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
using laddertest::preparedFilter;
using laddertest::Settings;

// One host sample as the render loop runs it.
std::vector<float> run (KVLadderFilter& filter, const std::vector<float>& input)
{
    // The output is narrowed to float per sample, like a render buffer, while the filter itself
    // works in double.
    std::vector<float> out (input.size());
    for (size_t n = 0; n < input.size(); ++n)
    {
        filter.smoothParameters();
        out[n] = static_cast<float> (filter.processHostSample (input[n]));
    }
    return out;
}

double gainAt (double sampleRate, const Settings& s, double hz, double amplitude = 0.01)
{
    auto filter = preparedFilter (sampleRate, s);
    const auto in = voicetest::sine (hz, amplitude, sampleRate, static_cast<size_t> (sampleRate));
    const auto out = run (filter, in);
    // Only the second half of the one-second run is measured, so the filter's start-up transient
    // does not affect the gain.
    const size_t from = in.size() / 2;
    return voicetest::rms (out, from, out.size()) / voicetest::rms (in, from, in.size());
}

// The oversampled step written out formula by formula, every term computed afresh.
struct ReferenceLadder
{
    // The fields mirror the filter's state: four stage values, the last host input for
    // interpolation, the last output for feedback, and the input lowpass with its coefficient.
    double sampleRate = 0, stage[4] = {}, previousInput = 0, lastOutput = 0, inputLowpass = 0, lowpassCoefficient = 0;
    double targetCutoff = 0, targetResonance = 0, targetDrive = 0, cutoff = 0, resonance = 0, drive = 0;
    double modulation = 0, smoothing = 0;

    double step (double x)
    {
        const double res = resonance, d = drive;
        const double r = std::clamp (res, 0.0, 1.0);
        // The smoothstep of the clamped resonance drives both cutoff compensation and feedback.
        // For example, r = 0.5 gives s = 0.5, and r = 1 gives 1.
        const double s = r * r * (3.0 - 2.0 * r);
        // Full resonance lowers the cutoff to 0.6171875 times its value, so 1000 Hz becomes
        // 617.1875 Hz. Each unit of modulation doubles the cutoff.
        double fc = std::exp2 (modulation) * cutoff * std::pow (0.6171875, s);
        // The cutoff is clamped between 20 Hz and the lower of 0.45 times the rate and 18 kHz. At
        // 32000 Hz the ceiling is 14400 Hz.
        fc = fc < 20.0 ? 20.0 : std::min (fc, std::min (0.45 * sampleRate, 18000.0));
        // Frequencies from 0 to 0.45 times the rate map to table positions 0 to 128. For example,
        // 18000 Hz at 44100 Hz gives 18000 / 44100 / 0.45 x 128 = 116.1.
        const double p = std::clamp (fc / sampleRate / 0.45 * 128.0, 0.0, 128.0);
        const int i = std::clamp (static_cast<int> (std::floor (p)), 0, 127);
        // The gain is linearly interpolated between neighbouring entries. Index i stops at 127, so
        // reading i + 1 needs an entry 128, and position 128 gives that entry exactly.
        const double G =
            std::clamp (ladderGainTable[i] + (ladderGainTable[i + 1] - ladderGainTable[i]) * (p - i), 0.0, 0.98);
        // The drive amount D is 0 at drive 1 and below, rises linearly, and reaches 1 at drive 4.
        // For example, drive 2.5 gives 0.5.
        const double D = std::clamp ((d - 1.0) / 3.0, 0.0, 1.0);
        // Only drives below 1 attenuate the input. Drive 0.5 gives a = 1, so the input is scaled
        // by 0.78, and drive 0.75 gives a = 0.5, so it is scaled by 0.89.
        const double a = std::clamp (2.0 * (1.0 - d), 0.0, 1.0);
        const double xs = (1.0 - 0.22 * a) * x;
        inputLowpass += (xs - inputLowpass) * lowpassCoefficient;
        const double t = 1.0 + 1.65 * D;
        // Dividing by tanh(t) keeps the saturated value equal to 1 at an input of 1. The guard
        // keeps the plain input when tanh(t) is close to zero.
        const double v = std::tanh (t) > 1e-6 ? std::tanh (t * xs) / std::tanh (t) : xs;
        double u = (1.0 - 0.72 * D) * xs + 0.72 * D * v + 0.14 * D * inputLowpass;
        // The u squared term is asymmetric and adds even harmonics. Feedback from the last stage
        // is 4.12 times s, and a small amount of the previous host output is also fed back.
        u = u + 0.018 * D * (u * u - 0.25) - 4.12 * s * std::tanh ((1.1 + 0.2 * res) * stage[3]) -
            0.03 * res * lastOutput;
        const double k = 1.0 + 0.075 * D;
        // Each stage is a one-pole step between the saturated input and the stage's own saturated
        // value. The later stages use slightly different saturation gains.
        stage[0] += G * (std::tanh (k * u) - std::tanh (k * stage[0]));
        stage[1] += G * (std::tanh (1.012 * k * stage[0]) - std::tanh (1.012 * k * stage[1]));
        stage[2] += G * (std::tanh (0.998 * k * stage[1]) - std::tanh (0.998 * k * stage[2]));
        stage[3] += G * (std::tanh (1.008 * k * stage[2]) - std::tanh (1.008 * k * stage[3]));
        // With no resonance and no drive, the small-signal output gain is 1.04. The passband test
        // expects this value, and the outer tanh keeps the output within plus or minus 1.
        return std::tanh ((1.0 + 0.2 * res) * stage[3] * (1.0 + 0.08 * D) * (1.04 + 0.04 * D));
    }

    double hostSample (double m)
    {
        // Cutoff, resonance and drive move toward their targets once per host sample with the
        // filter's own smoothing coefficient, the same order run uses.
        cutoff += (targetCutoff - cutoff) * smoothing;
        resonance += (targetResonance - resonance) * smoothing;
        drive += (targetDrive - drive) * smoothing;
        double y = 0.0;
        // Four substeps interpolate linearly from the previous host input to the current one, so
        // the last substep uses the current input exactly. Only the last substep's output is
        // returned.
        for (int j = 1; j <= 4; ++j)
            y = step (previousInput + j * 0.25 * (m - previousInput));
        previousInput = m;
        lastOutput = y;
        return y;
    }
};
} // namespace

TEST (LadderFilterTerms, CutoffLimitsTablePositionAndGainFollowTheHostRate)
{
    struct Row
    {
        double sampleRate;
        Settings settings;
        double cutoff;
        double position;
        double gain;
        double tolerance;
    };
    // The top table entry is the gain expected whenever the cutoff reaches 0.45 times the rate.
    const double top = ladderGainTable[128];
    const Row rows[] = {
        {44100.0, {18000.0, 0.0, 1.0, 0.0}, 18000.0, 116.1, 0.85952, 1e-5},
        {44100.0, {18000.0, 0.0, 1.0, 3.0}, 18000.0, 116.1, 0.85952, 1e-5}, // the upper limit holds
        {40000.0, {18000.0, 0.0, 1.0, 0.0}, 18000.0, 128.0, top, 1e-12},    // 0.45 x 40000 = 18000
        {32000.0, {18000.0, 0.0, 1.0, 2.0}, 14400.0, 128.0, top, 1e-12},    // 0.45 x rate below 40 kHz
        {44100.0, {100.0, 0.0, 1.0, -6.0}, 20.0, 0.129, 0.00163, 1e-5},     // floor at 20 Hz
        {44100.0, {20.0, 1.0, 1.0, 0.0}, 20.0, 0.129, 0.00163, 1e-5},
        {96000.0, {18000.0, 0.0, 1.0, 0.0}, 18000.0, 53.3333, 0.55768, 1e-4}, // high rates stay below 18 kHz
        {48000.0, {1000.0, 0.0, 1.0, 1.0}, 2000.0, 11.8519, 0.14064, 1e-4},   // one octave of modulation
        {48000.0, {1000.0, 1.0, 1.0, 0.0}, 617.1875, 3.6574, 0.04539, 1e-4},  // full resonance compensation
        {48000.0, {1000.0, 0.5, 1.0, 0.0}, 785.6128, 4.6555, 0.05744, 1e-4},  // smoothstep(0.5) = 0.5
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.sampleRate << " Hz, cutoff " << row.settings.cutoff << ", res "
                                         << row.settings.resonance << ", mod " << row.settings.modulation);
        const auto terms = preparedFilter (row.sampleRate, row.settings).computeStepTerms();
        EXPECT_NEAR (terms.cutoff, row.cutoff, 1e-3);
        EXPECT_NEAR (terms.tablePosition, row.position, row.position < 1.0 ? 1e-3 : 1e-2);
        EXPECT_NEAR (terms.stageGain, row.gain, row.tolerance);
    }
}

TEST (LadderFilterTerms, ResonanceAndDriveSetFeedbackAndShaper)
{
    struct Row
    {
        double resonance;
        double drive;
        double feedback;
        double driveAmount;
        double inputScale;
    };
    const Row rows[] = {
        {0.0, 1.0, 0.0, 0.0, 1.0},  {1.0, 1.0, 4.12, 0.0, 1.0},  {0.5, 1.0, 2.06, 0.0, 1.0}, {0.0, 4.0, 0.0, 1.0, 1.0},
        {0.0, 0.5, 0.0, 0.0, 0.78}, {0.0, 0.75, 0.0, 0.0, 0.89}, {0.0, 2.5, 0.0, 0.5, 1.0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "res " << row.resonance << ", drive " << row.drive);
        // The expected values follow from the formulas: feedback 4.12 x smoothstep(resonance),
        // driveAmount (drive - 1) / 3, and inputScale 1 - 0.22 x 2 x (1 - drive) for drives below
        // 1.
        const auto terms = preparedFilter (48000.0, {1000.0, row.resonance, row.drive, 0.0}).computeStepTerms();
        EXPECT_NEAR (terms.feedback, row.feedback, 1e-12);
        EXPECT_NEAR (terms.driveAmount, row.driveAmount, 1e-12);
        EXPECT_NEAR (terms.inputScale, row.inputScale, 1e-12);
    }
}

TEST (LadderFilterResponse, CutoffIsTheMinusThreeDecibelPoint)
{
    struct Row
    {
        double sampleRate;
        double cutoff;
    };
    for (const Row row : {Row{48000.0, 1000.0}, Row{44100.0, 1000.0}, Row{96000.0, 300.0}, Row{44100.0, 2500.0}})
    {
        SCOPED_TRACE (testing::Message() << row.sampleRate << " Hz, cutoff " << row.cutoff);
        const Settings s{row.cutoff, 0.0, 1.0, 0.0};
        // A twentieth of the cutoff is far enough into the passband to serve as the 0 dB
        // reference.
        const double passband = gainAt (row.sampleRate, s, row.cutoff / 20.0);
        EXPECT_NEAR (passband, 1.04, 0.01) << "small signals pass at the output stage's gain";
        EXPECT_NEAR (20.0 * std::log10 (gainAt (row.sampleRate, s, row.cutoff) / passband), -3.0, 1.0);
        // Eight times the cutoff must be more than 40 dB below the passband.
        EXPECT_LT (gainAt (row.sampleRate, s, row.cutoff * 8.0) / passband, 0.01) << "four poles roll off steeply";
    }
}

TEST (LadderFilterResponse, LowDriveAttenuatesAndHighDriveAddsHarmonics)
{
    const double sampleRate = 44100.0;
    // Drive 0.5 should scale a small 100 Hz signal by the same 0.78 as its input scale.
    EXPECT_NEAR (gainAt (sampleRate, {18000.0, 0.0, 0.5, 0.0}, 100.0) /
                     gainAt (sampleRate, {18000.0, 0.0, 1.0, 0.0}, 100.0),
                 0.78, 0.005);

    const auto harmonics = [&] (double drive)
    {
        auto filter = preparedFilter (sampleRate, {18000.0, 0.0, drive, 0.0});
        const auto out = run (filter, voicetest::sine (200.0, 0.3, sampleRate, 44100));
        // Only the second half of the one-second run is analysed, so the start-up transient does
        // not appear in the harmonic magnitudes.
        const std::vector<float> tail (out.begin() + 22050, out.end());
        const double h1 = voicetest::magnitudeAt (tail, sampleRate, 200.0);
        return std::pair{voicetest::magnitudeAt (tail, sampleRate, 400.0) / h1,
                         voicetest::magnitudeAt (tail, sampleRate, 600.0) / h1};
    };
    const auto [evenClean, oddClean] = harmonics (1.0);
    const auto [evenDriven, oddDriven] = harmonics (4.0);
    EXPECT_LT (evenClean, 1e-4) << "no shaper, so no even harmonics without drive";
    EXPECT_GT (evenDriven, 1e-3) << "the shaper's even-order term";
    EXPECT_GT (oddDriven, 2.0 * oddClean) << "the input shaper saturates";
}

TEST (LadderFilterResponse, FullResonanceSelfOscillatesWithinBounds)
{
    const double sampleRate = 48000.0;
    for (double resonance : {0.3, 1.0})
    {
        SCOPED_TRACE (resonance);
        auto filter = preparedFilter (sampleRate, {1000.0, resonance, 1.0, 0.0});
        // A single 0.5 impulse is followed by two seconds of silence. The RMS over the second
        // second separates decaying ringing from sustained oscillation.
        std::vector<float> impulse (96000, 0.0f);
        impulse[0] = 0.5f;
        const auto out = run (filter, impulse);
        const double lateRms = voicetest::rms (out, 48000, out.size());
        EXPECT_LE (*std::max_element (out.begin(), out.end()), 1.0f);
        if (resonance < 0.5)
            EXPECT_LT (lateRms, 1e-6);
        else
            EXPECT_GT (lateRms, 0.1);
    }
}

TEST (LadderFilterSteps, HoistedTermsChangeNoOutputBit)
{
    // Compared bit for bit with a reference built on the standard functions.
    const KVFastMath::StandardFunctionsScope standardFunctions;
    const double sampleRate = 48000.0;
    auto filter = preparedFilter (sampleRate, {7000.0, 0.22, 1.55, 0.0});
    ReferenceLadder reference;
    reference.sampleRate = sampleRate;
    // The reference takes the filter's own coefficients, so any mismatch comes from how the step
    // is computed, not from setup.
    reference.lowpassCoefficient = filter.inputLowpassCoefficient;
    reference.smoothing = filter.smoothingCoefficient;
    reference.cutoff = reference.targetCutoff = 7000.0;
    reference.resonance = reference.targetResonance = 0.22;
    reference.drive = reference.targetDrive = 1.55;

    uint32_t noise = 0x12345678u;
    for (int n = 0; n < 48000; ++n)
    {
        // This is a 32-bit xorshift with shifts 13, 17 and 5. The next line maps it from 0 to 1
        // and then to a -1 to 1 noise term.
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const double input = 0.8 * std::sin (n * 0.013) + 0.2 * (noise / 4294967295.0 * 2.0 - 1.0);
        // Every 4000 samples the targets jump: cutoff sweeps up from 20 Hz, resonance rises from
        // 0, and drive falls from 4. The smoothing is therefore exercised on large steps.
        if (n % 4000 == 0)
        {
            const double phase = n / 48000.0;
            filter.targetCutoff = reference.targetCutoff = 20.0 + 17980.0 * phase;
            filter.targetResonance = reference.targetResonance = phase;
            filter.targetDrive = reference.targetDrive = 0.5 + 3.5 * (1.0 - phase);
        }
        filter.cutoffModulation = reference.modulation = 6.0 * std::sin (n * 0.001);

        filter.smoothParameters();
        const double optimised = filter.processHostSample (input);
        const double expected = reference.hostSample (input);
        // memcmp compares the exact bit patterns, so even a last-bit rounding difference between
        // the two computations fails the test.
        ASSERT_EQ (std::memcmp (&optimised, &expected, sizeof (double)), 0) << "sample " << n;
    }
}

TEST (LadderFilterFailures, NonFiniteInputsTargetsAndRatesStayFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    for (double rate : {nan, inf, -inf, 0.0, -48000.0})
    {
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        auto filter = preparedFilter (rate, {});
        EXPECT_TRUE (std::isfinite (filter.smoothingCoefficient));
        EXPECT_TRUE (std::isfinite (filter.inputLowpassCoefficient));
        // The input is arbitrary; the check is only that a filter prepared at a bad rate still
        // gives finite output.
        EXPECT_TRUE (voicetest::allFinite (run (filter, voicetest::sine (0.1, 0.5, 1.0, 1000))));
    }

    auto filter = preparedFilter (48000.0, {2000.0, 0.9, 3.0, 0.0});
    for (double bad : {nan, inf, -inf})
    {
        SCOPED_TRACE (testing::Message() << "value " << bad);
        EXPECT_TRUE (std::isfinite (filter.processHostSample (bad)));
        // The filter keeps the state left by the bad input sample while its targets and modulation
        // are also set to the bad value.
        filter.targetCutoff = filter.targetResonance = filter.targetDrive = filter.cutoffModulation = bad;
        filter.smoothParameters();
        EXPECT_TRUE (std::isfinite (filter.processHostSample (0.3)));
        filter.targetCutoff = 2000.0;
        filter.targetResonance = 0.5;
        filter.targetDrive = 1.0;
        filter.cutoffModulation = 0.0;
        const auto out = run (filter, voicetest::sine (200.0, 0.3, 48000.0, 4800));
        EXPECT_TRUE (voicetest::allFinite (out));
        // After valid targets are restored, the second half of a 0.1 s sine must carry real
        // signal, not just stay finite.
        EXPECT_GT (voicetest::rms (out, 2400, out.size()), 0.05) << "the filter recovers";
    }
}
