/*
 * Checks the tube stage: exact bypass at zero amount, slightly harder drive on even channels, the
 * asymmetric saturation curve, DC removal, switching across the bypass threshold in both
 * directions without a step, a bit-exact match with a formula-by-formula reference while active,
 * and recovery from bad rates, inputs and amounts. The stage keeps a separate envelope and
 * DC-blocker state per channel, read through envelope[0] and dcOutput[0]. targetAmount may change
 * between samples, and currentAmount glides toward it.
 */
#include "engine/KVTubeStage.h"
#include "VoiceSignalMeasure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
// targetAmount is set before prepare. The bit-exact test starts its reference at current = target,
// so the output matches only if the prepared stage starts at that amount rather than gliding in.
KVTubeStage preparedStage (double sampleRate, double amount)
{
    KVTubeStage stage;
    stage.targetAmount = amount;
    stage.prepare (sampleRate);
    return stage;
}

// Processes channel 0 over the half-open range from..to, with to held at the input's length. The
// output is indexed from 0, not from from.
std::vector<float> runMono (KVTubeStage& stage, const std::vector<float>& input, size_t from = 0,
                            size_t to = std::numeric_limits<size_t>::max())
{
    std::vector<float> out;
    for (size_t n = from; n < std::min (to, input.size()); ++n)
        out.push_back (stage.processSample (input[n], 0));
    return out;
}

// The active path written out formula by formula, for a stage that never drops below the threshold.
struct ReferenceValve
{
    // current and target are the smoothed and requested amounts. coefficient, attack, release and
    // pole are copied from a prepared stage, so only the formulas themselves are compared.
    double current, target, coefficient, attack, release, pole, envelope = 0, previousWet = 0, dcOutput = 0;

    // An exponential soft clip with separate positive (p) and negative (n) curvature, scaled so
    // that u = 1 gives 1 and u = -1 gives -1. The max with 1e-9 avoids dividing by zero when p or
    // n is near 0.
    static double saturate (double x, double p, double n, double b)
    {
        const double u = x + b;
        const double s = u >= 0.0 ? (1.0 - std::exp (-p * u)) / std::max (1.0 - std::exp (-p), 1e-9)
                                  : -(1.0 - std::exp (n * u)) / std::max (1.0 - std::exp (-n), 1e-9);
        // Subtracting the curve's value at u = b makes an input of 0 give exactly 0 for any bias.
        return s - (1.0 - std::exp (-p * b)) / std::max (1.0 - std::exp (-p), 1e-9);
    }

    float process (float input)
    {
        const double x = input;
        // The amount glides one-pole toward target. The envelope follower uses attack while the
        // level rises and release while it falls.
        current += (target - current) * coefficient;
        envelope += (std::abs (x) - envelope) * (std::abs (x) > envelope ? attack : release);
        const double c = current;
        // The drive grows with the amount, from 1.006 at c = 0 to 12.072 at c = 1, and the
        // envelope term in the denominator lowers it for louder signals.
        const double pre = ((11.0 * c + 1.0) * x * 1.006) / (envelope * (0.12 * c + 0.1) + 1.0);
        const double s1 = saturate (pre, 1.75 * c + 1.55, 1.1 * c + 1.12, 0.06 * c + 0.03);
        const double s2 =
            saturate (s1 * (0.65 * c + 1.05) + 0.012 * c, 0.7 * c + 1.2, 0.48 * c + 1.02, 0.028 * c + 0.012);
        // The saturated share runs from 0.08 at c = 0 to 1 at c = 1. The 0.94 / (1 + 0.14c) factor
        // lowers the level as the drive grows.
        const double mix = std::clamp (0.92 * c + 0.08, 0.0, 1.0);
        const double wet = (1.0 - mix) * x + mix * s2 * 0.94 / (0.14 * c + 1.0);
        // A first-order DC blocker: y[n] = pole * y[n-1] + x[n] - x[n-1].
        dcOutput = dcOutput * pole + (wet - previousWet);
        previousWet = wet;
        return static_cast<float> (dcOutput);
    }
};

const double sampleRate = 48000.0;
} // namespace

TEST (TubeStageBypass, ZeroAmountPassesTheInputUnchanged)
{
    auto stage = preparedStage (sampleRate, 0.0);
    const auto in = voicetest::sine (300.0, 0.7, sampleRate, 48000, 0.1);
    const auto out = runMono (stage, in);
    ASSERT_EQ (out.size(), in.size());
    // memcmp compares the output bit for bit, not within a tolerance.
    EXPECT_EQ (std::memcmp (out.data(), in.data(), in.size() * sizeof (float)), 0);
    // While bypassed, the follower and the blocker are left untouched.
    EXPECT_EQ (stage.envelope[0], 0.0) << "no follower moves while bypassed";
    EXPECT_EQ (stage.dcOutput[0], 0.0);
}

TEST (TubeStageChannels, EvenChannelsAreDrivenHarderThanOddOnes)
{
    const auto in = voicetest::sine (220.0, 0.3, sampleRate, 48000);
    auto stereo = preparedStage (sampleRate, 1.0);
    auto mono = preparedStage (sampleRate, 1.0);
    std::vector<float> left, right, single;
    for (float x : in)
    {
        left.push_back (stereo.processSample (x, 0));
        right.push_back (stereo.processSample (x, 1));
        single.push_back (mono.processSample (x, 0));
    }

    // Channel 0 of the stereo stage matches the mono stage exactly, so processing channel 1 does
    // not disturb channel 0's state.
    EXPECT_EQ (std::memcmp (single.data(), left.data(), left.size() * sizeof (float)), 0)
        << "a mono output gets the even-channel valve";
    double largestDifference = 0.0;
    for (size_t n = 0; n < left.size(); ++n)
        largestDifference = std::max (largestDifference, std::abs (static_cast<double> (left[n]) - right[n]));
    // The RMS is taken over the second half of the one-second render. Left must be louder than
    // right by less than 2%.
    const double leftRms = voicetest::rms (left, 24000, 48000);
    const double rightRms = voicetest::rms (right, 24000, 48000);
    EXPECT_GT (largestDifference, 1e-4);
    EXPECT_GT (leftRms, rightRms);
    EXPECT_LT (leftRms / rightRms, 1.02) << "the channels differ only slightly";
}

TEST (TubeStageActive, FullAmountSaturatesAsymmetricallyAndLeavesNoDc)
{
    using Stage = KVTubeStage;
    // With bias b, an input of 0 gives exactly 0 because of the subtracted offset term.
    for (double b : {0.0, 0.03, 0.09})
        EXPECT_NEAR (Stage::tubeSaturate (0.0, 3.3, 2.22, b), 0.0, 1e-15) << "bias " << b;
    EXPECT_GT (Stage::tubeSaturate (0.5, 3.3, 2.22, 0.0), -Stage::tubeSaturate (-0.5, 3.3, 2.22, 0.0))
        << "the positive half bends over sooner";
    // For large inputs the curve tends to 1/(1 - e^-p) and -1/(1 - e^-n). With p = 3.3 that is
    // about 1.038, and with n = 2.22 it is about -1.12.
    EXPECT_NEAR (Stage::tubeSaturate (50.0, 3.3, 2.22, 0.0), 1.0 / (1.0 - std::exp (-3.3)), 1e-12);
    EXPECT_NEAR (Stage::tubeSaturate (-50.0, 3.3, 2.22, 0.0), -1.0 / (1.0 - std::exp (-2.22)), 1e-12);

    auto stage = preparedStage (sampleRate, 1.0);
    const auto out = runMono (stage, voicetest::sine (200.0, 0.5, sampleRate, 2 * 48000));
    // Over the second second the mean stays within 1e-4 of zero, even though the curve is
    // asymmetric.
    EXPECT_NEAR (voicetest::mean (out, 48000, out.size()), 0.0, 1e-4);
    EXPECT_TRUE (voicetest::allFinite (out));
}

TEST (TubeStageThreshold, SwitchingOutDoesNotStepTheOutput)
{
    // The sine carries a 0.2 offset, so the bypassed output keeps DC that the active path removes.
    // The switch-out must not turn that difference into a jump.
    const auto in = voicetest::sine (150.0, 0.3, sampleRate, 2 * 48000, 0.2);
    auto stage = preparedStage (sampleRate, 0.6);
    auto out = runMono (stage, in, 0, 24000);
    stage.targetAmount = 0.0;
    size_t crossing = 0;
    for (size_t n = 24000; n < in.size(); ++n)
    {
        out.push_back (stage.processSample (in[n], 0));
        // Records the first sample at which the smoothed amount reaches the bypass threshold.
        if (crossing == 0 && stage.currentAmount <= KVTubeStage::bypassThreshold)
            crossing = n;
    }
    ASSERT_GT (crossing, 24000u);
    // The "typical" step is the largest over the preceding 10 ms (480 samples). The few samples
    // around the crossing may step at most twice that.
    const double typical = voicetest::maxStep (out, crossing - 480, crossing - 3);
    EXPECT_LT (voicetest::maxStep (out, crossing - 3, crossing + 3), 2.0 * typical);
    // Once bypassed, the output again equals the input, offset included.
    EXPECT_NEAR (out.back(), in.back(), 1e-6) << "later the bypass is exact again";
}

TEST (TubeStageThreshold, SwitchingInDoesNotResumeStaleMemory)
{
    // The stage learns a DC-free signal, is bypassed while the input moves to an offset, then switches in.
    const auto first = voicetest::sine (150.0, 0.3, sampleRate, 24000);
    // The second sine has a 0.25 offset that the stage never sees while active.
    const auto second = voicetest::sine (150.0, 0.3, sampleRate, 96000, 0.25);
    auto stage = preparedStage (sampleRate, 0.3);
    runMono (stage, first);
    stage.targetAmount = 0.0;
    auto out = runMono (stage, second, 0, 72000);
    // 72000 bypassed samples let the amount glide down to the threshold before it is raised again.
    ASSERT_LE (stage.currentAmount, KVTubeStage::bypassThreshold);
    stage.targetAmount = 0.3;
    const size_t engage = out.size();
    for (size_t n = engage; n < second.size(); ++n)
        out.push_back (stage.processSample (second[n], 0));

    // The step at engagement is compared with the largest step in the 10 ms before it.
    const double typical = voicetest::maxStep (out, engage - 480, engage - 1);
    EXPECT_LT (voicetest::maxStep (out, engage - 1, engage + 3), 2.0 * typical);
    // The last 0.2 s must average near zero, so the 0.25 offset is blocked once the stage is
    // active again.
    EXPECT_NEAR (voicetest::mean (out, out.size() - 9600, out.size()), 0.0, 1e-3) << "the blocker still works";
}

TEST (TubeStageThreshold, SoundAboveTheThresholdIsUnchanged)
{
    // Compared bit for bit with a reference built on the standard functions.
    const KVFastMath::StandardFunctionsScope standardFunctions;
    const auto in = voicetest::sine (180.0, 0.4, sampleRate, 3 * 48000, 0.05);
    auto alwaysOn = preparedStage (sampleRate, 0.5);
    // The reference starts at amount 0.5 with the stage's own coefficients, so any change to a
    // formula or constant fails at the first sample that differs.
    ReferenceValve reference{
        0.5, 0.5, alwaysOn.amountCoefficient, alwaysOn.followerAttack, alwaysOn.followerRelease, alwaysOn.dcPole};
    auto switchedIn = preparedStage (sampleRate, 0.0);

    for (size_t n = 0; n < in.size(); ++n)
    {
        // The second stage is switched in after 0.3 s. Over the last 4800 samples (0.1 s) it must
        // agree with the always-on stage to within 1e-5.
        if (n == 14400)
            switchedIn.targetAmount = 0.5;
        const float on = alwaysOn.processSample (in[n], 0);
        const float expected = reference.process (in[n]);
        ASSERT_EQ (std::memcmp (&on, &expected, sizeof (float)), 0) << "sample " << n;
        const float late = switchedIn.processSample (in[n], 0);
        if (n > in.size() - 4800)
        {
            ASSERT_NEAR (late, on, 1e-5) << "a stage switched in from bypass converges on the same sound, sample " << n;
        }
    }
}

TEST (TubeStageFailures, NonFiniteInputsAmountsAndRatesStayFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The 0.1 Hz sine at a rate of 1 just gives the bad-rate stages a slowly varying finite input.
    for (double rate : {nan, inf, 0.0, -1.0})
    {
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        auto stage = preparedStage (rate, 0.7);
        EXPECT_TRUE (std::isfinite (stage.dcPole));
        EXPECT_TRUE (voicetest::allFinite (runMono (stage, voicetest::sine (0.1, 0.5, 1.0, 1000))));
    }

    // One bad sample on each channel, then a NaN target amount, must still leave finite output.
    // The output must also stay well above silence over the second half of a 0.1 s render.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        auto stage = preparedStage (sampleRate, 0.8);
        EXPECT_TRUE (std::isfinite (stage.processSample (bad, 0)));
        EXPECT_TRUE (std::isfinite (stage.processSample (bad, 1)));
        stage.targetAmount = nan;
        const auto out = runMono (stage, voicetest::sine (200.0, 0.3, sampleRate, 4800));
        EXPECT_TRUE (voicetest::allFinite (out));
        EXPECT_GT (voicetest::rms (out, 2400, out.size()), 0.05) << "the stage recovers";
    }
    auto stage = preparedStage (sampleRate, 0.8);
    // A negative channel index must still land on a valid channel state.
    EXPECT_TRUE (std::isfinite (stage.processSample (0.5f, -3))) << "negative channel numbers stay in range";
}
