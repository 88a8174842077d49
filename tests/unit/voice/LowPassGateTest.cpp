/*
 * Checks the low-pass gate against fixed expectations: per-material opening and closing time
 * constants at two sample rates, clamping of the material index, open-gate gain and treble loss
 * per material, exact silence when closed, the blend law, the velocity curve, and recovery from
 * non-finite input. The helpers build a prepared gate, turn a level measured after n samples into
 * a time constant, and measure a sine's steady RMS gain through a fully open gate. Each test
 * builds its own gate, so no state is carried between tests.
 */
#include "engine/KVLowPassGate.h"
#include "VoiceSignalMeasure.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
const char* const materialNames[] = {"Hard", "Wood", "Soft"};

// The gate is returned by value after prepare, so each caller starts from a freshly prepared gate.
KVLowPassGate preparedGate (double sampleRate)
{
    KVLowPassGate gate;
    gate.prepare (sampleRate);
    return gate;
}

// The time constant that n steps of the gate's one-pole level glide imply.
double impliedTimeConstant (double remainingFraction, int steps, double sampleRate)
{
    // A one-pole glide leaves r = exp(-n / (fs * tau)) of the distance after n steps, so tau = -n
    // / (fs * ln r); for example 24 steps at 48 kHz leaving 1/e gives 24 / 48000 = 0.5 ms.
    return -static_cast<double> (steps) / (sampleRate * std::log (remainingFraction));
}

double gateGain (int material, double hz, double sampleRate)
{
    auto gate = preparedGate (sampleRate);
    // One second of a 0.1 amplitude sine, with the envelope held at 1 and decay 0.5, so the gate
    // is fully open.
    const auto in = voicetest::sine (hz, 0.1, sampleRate, static_cast<size_t> (sampleRate));
    std::vector<float> out (in.size());
    for (size_t n = 0; n < in.size(); ++n)
        out[n] = gate.processSample (in[n], 1.0f, 0.5, material);
    // Only the second half is measured, after the opening glide has settled.
    return voicetest::rms (out, in.size() / 2, in.size()) / voicetest::rms (in, in.size() / 2, in.size());
}
} // namespace

TEST (LowPassGateMaterials, OpenAndCloseWithTheirTimeConstants)
{
    struct Row
    {
        int material;
        double vcaDecay;
        double opening;
        double closing;
    };
    // The closing constants are the VCA decay scaled per material (Hard 0.72, Wood 1.1, Soft 1.7)
    // and held between 1 ms and 12 s. The opening constants do not depend on the decay.
    const Row rows[] = {
        {0, 0.001, 0.00008, 0.001}, // 0.72 x 0.001 s is raised to the 1 ms floor
        {1, 0.001, 0.0002, 0.0011}, {2, 0.001, 0.0016, 0.0017}, {0, 0.5, 0.00008, 0.36}, {1, 0.5, 0.0002, 0.55},
        {2, 0.5, 0.0016, 0.85},     {0, 8.0, 0.00008, 5.76},    {2, 8.0, 0.0016, 12.0}, // 13.6 s is held at the 12 s
                                                                                        // ceiling
    };

    for (double sampleRate : {44100.0, 48000.0})
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << materialNames[row.material] << ", VCA decay " << row.vcaDecay
                                             << " s at " << sampleRate << " Hz");
            auto gate = preparedGate (sampleRate);
            // About half an opening time constant of steps, but at least one step: 0.5 x 0.00008 s
            // x 48000 = 1.92, which truncates to a single step.
            const int openSteps = std::max (1, static_cast<int> (0.5 * row.opening * sampleRate));
            for (int n = 0; n < openSteps; ++n)
                gate.processSample (0.0f, 1.0f, row.vcaDecay, row.material);
            // The gate rises from 0 toward 1, so 1 - level is the fraction of the distance still
            // left. The tolerance is 2% of the expected constant.
            EXPECT_NEAR (impliedTimeConstant (1.0 - gate.level, openSteps, sampleRate), row.opening,
                         0.02 * row.opening);

            // One more second keeps the gate open, so the close starts from a level above 0.999.
            for (int n = 0; n < static_cast<int> (sampleRate); ++n)
                gate.processSample (0.0f, 1.0f, row.vcaDecay, row.material);
            const double openLevel = gate.level;
            ASSERT_GT (openLevel, 0.999);

            // A quarter of a closing constant, for example 0.25 x 12 s x 48000 = 144000 steps for
            // Soft at 8 s. Dividing by openLevel turns the level into the fraction left.
            const int closeSteps = std::max (1, static_cast<int> (0.25 * row.closing * sampleRate));
            for (int n = 0; n < closeSteps; ++n)
                gate.processSample (0.0f, 0.0f, row.vcaDecay, row.material);
            EXPECT_NEAR (impliedTimeConstant (gate.level / openLevel, closeSteps, sampleRate), row.closing,
                         0.02 * row.closing);
        }
    }
}

TEST (LowPassGateMaterials, OutOfRangeIndicesSelectTheOuterMaterials)
{
    // The addresses are compared, so material returns a reference into lpgMaterials. Negative
    // indices go to the first entry and indices above 2 go to the last.
    EXPECT_EQ (&KVLowPassGate::material (-3), &lpgMaterials[0]);
    EXPECT_EQ (&KVLowPassGate::material (1), &lpgMaterials[1]);
    EXPECT_EQ (&KVLowPassGate::material (7), &lpgMaterials[2]);
}

TEST (LowPassGateResponse, OpenGatePassesAtTheMaterialGainAndSofterMaterialsDarken)
{
    const double sampleRate = 48000.0;
    double highToLow[3];
    for (int material = 0; material < 3; ++material)
    {
        SCOPED_TRACE (materialNames[material]);
        // At 100 Hz the gate should pass at the material's listed gain. The ratio of 10 kHz gain
        // to 100 Hz gain measures the treble loss.
        const double low = gateGain (material, 100.0, sampleRate);
        EXPECT_NEAR (low, lpgMaterials[static_cast<size_t> (material)].gain, 0.01);
        highToLow[material] = gateGain (material, 10000.0, sampleRate) / low;
    }
    // Each softer material must keep less than 80% of the previous material's treble ratio.
    EXPECT_LT (highToLow[1], 0.8 * highToLow[0]);
    EXPECT_LT (highToLow[2], 0.8 * highToLow[1]);
}

TEST (LowPassGateResponse, ClosedGateIsSilentAndTheBlendEndsAreVcaAndGate)
{
    auto gate = preparedGate (48000.0);
    float out = 1.0f;
    // One second with envelope 0 must reach exactly zero, not just a small value, for both the
    // level and the output.
    for (int n = 0; n < 48000; ++n)
        out = gate.processSample (0.5f, 0.0f, 0.2, 1);
    EXPECT_EQ (gate.level, 0.0f);
    EXPECT_EQ (out, 0.0f);

    const float y = 0.3f, e = 0.7f, lpg = 0.11f;
    // A blend of 0 is the plain VCA product, compared exactly. A blend of 1 is the gate output,
    // and 0.5 is the average of the two.
    EXPECT_EQ (KVLowPassGate::blend (lpg, y, e, 0.0f), y * e);
    EXPECT_FLOAT_EQ (KVLowPassGate::blend (lpg, y, e, 1.0f), lpg);
    EXPECT_FLOAT_EQ (KVLowPassGate::blend (lpg, y, e, 0.5f), 0.5f * (lpg + y * e));
}

TEST (LowPassGateVelocity, CurveFollowsStepVelocityAndItsModulation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float modulation;
        float stepVelocity;
        float expected;
    };
    // The expected values fit v^1.55, where v = stepVelocity + modulation x 64/127, held within
    // 1/127..1. For example 0.5^1.55 = 0.34151, and (64/127)^1.55 = 0.34569. A NaN modulation
    // gives the minimum.
    const Row rows[] = {
        {0.0f, 1.0f / 127.0f, 0.000548f}, // (1/127)^1.55
        {0.0f, 1.0f, 1.0f},
        {0.0f, 0.5f, 0.34151f},
        {1.0f, 0.0f, 0.34569f},   // one unit of modulation is 64/127 of velocity
        {1.0f, 0.6f, 1.0f},       // held at 1
        {-1.0f, 0.4f, 0.000548f}, // held at 1/127
        {nan, 0.5f, 0.000548f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "modulation " << row.modulation << ", step velocity " << row.stepVelocity);
        EXPECT_NEAR (KVLowPassGate::velocityCurve (row.modulation, row.stepVelocity), row.expected, 1e-5);
    }
}

TEST (LowPassGateFailures, NonFiniteInputsAndRatesStayFinite)
{
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    const float finf = std::numeric_limits<float>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // Rates that are NaN, infinite, zero or negative must still give finite output.
    for (double rate : {nan, inf, 0.0, -48000.0})
    {
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        auto gate = preparedGate (rate);
        for (int n = 0; n < 1000; ++n)
            ASSERT_TRUE (std::isfinite (gate.processSample (0.5f, 1.0f, 0.2, 0)));
    }

    struct Row
    {
        float y;
        float envelope;
        double decay;
    };
    // Each row feeds one non-finite or infinite argument for 100 samples. After that, 4800 normal
    // samples (0.1 s) must settle at 0.5 x Soft gain, which shows that no state is left stuck.
    for (const Row row : {Row{fnan, 1.0f, 0.2}, Row{finf, 1.0f, 0.2}, Row{0.5f, fnan, 0.2}, Row{0.5f, finf, 0.2},
                          Row{0.5f, 0.0f, nan}, Row{0.5f, 0.0f, -inf}, Row{0.5f, 0.0f, inf}})
    {
        SCOPED_TRACE (testing::Message() << "y " << row.y << ", envelope " << row.envelope << ", decay " << row.decay);
        auto gate = preparedGate (48000.0);
        for (int n = 0; n < 100; ++n)
            ASSERT_TRUE (std::isfinite (gate.processSample (row.y, row.envelope, row.decay, 2)));
        float out = 0.0f;
        for (int n = 0; n < 4800; ++n)
            out = gate.processSample (0.5f, 1.0f, 0.2, 2);
        EXPECT_NEAR (out, 0.5f * lpgMaterials[2].gain, 0.01f) << "the gate recovers";
    }
}
