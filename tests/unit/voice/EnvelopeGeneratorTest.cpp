/*
 * Checks the attack/decay envelope's timing, curve shape, retriggering and behaviour on bad input
 * by driving it through its public fields and sample calls. Each test builds an envelope with
 * preparedEnvelope, starts it with retrigger, and then pulls samples one at a time while watching
 * the stage field. runOneHit splits one hit into its attack and decay samples using the stage
 * reported after each sample. The exact curves are checked against closed-form values, and the
 * stage lengths are checked against time times rate.
 */
#include "engine/KVEnvelopeGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The rate is passed to prepare before curve and times are assigned, so the test values are the
// ones in force when retrigger runs.
KVEnvelopeGenerator preparedEnvelope (double sampleRate, double attack, double decay, double curve)
{
    KVEnvelopeGenerator env;
    env.prepare (sampleRate);
    env.curve = curve;
    env.attackTime = attack;
    env.decayTime = decay;
    return env;
}

struct StageRun
{
    std::vector<float> attack; // up to and including the sample that reaches 1
    std::vector<float> decay;  // up to and including the sample back at 0
};

// Each loop records samples until the stage changes, so a stage's last recorded sample is the one
// that ended it. The limit caps each stage separately, so a stage that never ends returns after
// limit samples instead of hanging the test.
StageRun runOneHit (KVEnvelopeGenerator& env, size_t limit = 10'000'000)
{
    StageRun run;
    using Stage = KVEnvelopeGenerator::Stage;
    env.retrigger();
    while (env.stage == Stage::Attack && run.attack.size() < limit)
        run.attack.push_back (env.getNextSample());
    while (env.stage == Stage::Decay && run.decay.size() < limit)
        run.decay.push_back (env.getNextSample());
    return run;
}
} // namespace

TEST (EnvelopeGeneratorTiming, AttackAndDecayLastTheirTimesAtBothRates)
{
    struct Row
    {
        double sampleRate;
        double attack;
        double decay;
        double curve;
        // Index attackSamples / 2 - 1 is the sample whose phase is about one half. For example,
        // 0.02 s at 44100 Hz is 882 samples, so the checked sample is index 440.
        double atHalfAttack; // output half way through the attack
        // For example, a 0.2 s decay at 44100 Hz is 8820 samples, so the checked sample is index
        // 881, the 882nd decay sample.
        double atTenthDecay; // output a tenth into the decay
    };
    // Expected shapes: (1 - e^(ka c)) / (1 - e^ka) and (e^(kd c) - e^kd) / (1 - e^kd) with
    // ka = -(4.5 + 5.5 curve), kd = -(4 + 5 curve).
    const Row rows[] = {
        {44100.0, 0.02, 0.2, 0.88, 0.9907147542983343, 0.43158270495292544},
        {48000.0, 0.02, 0.2, 0.88, 0.9907147542983343, 0.43158270495292544},
        {44100.0, 0.02, 2.0, 0.92, 0.9916739069015662, 0.4230558635596075},
        {48000.0, 0.5, 2.0, 0.92, 0.9916739069015662, 0.4230558635596075},
        {44100.0, 0.2, 0.5, 1.0, 0.9933071490757152, 0.406496415579521},
        {48000.0, 5.0, 8.0, 1.0, 0.9933071490757152, 0.406496415579521},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.sampleRate << " Hz, attack " << row.attack << " s, decay " << row.decay
                                         << " s, curve " << row.curve);
        // Rows sharing a curve share expected values whatever the rate and times, because the
        // shape depends only on the stage's phase.
        auto env = preparedEnvelope (row.sampleRate, row.attack, row.decay, row.curve);
        const auto run = runOneHit (env);
        const double attackSamples = row.attack * row.sampleRate;
        const double decaySamples = row.decay * row.sampleRate;

        // The phase adds 1/n per sample, so rounding may cost a long stage a sample or two.
        EXPECT_NEAR (static_cast<double> (run.attack.size()), attackSamples, std::max (1.0, 1e-5 * attackSamples));
        // The tolerance is at least one sample and grows with length. An 8 s decay at 48000 Hz is
        // 384000 samples and may be off by 3.84.
        EXPECT_NEAR (static_cast<double> (run.decay.size()), decaySamples, std::max (1.0, 1e-5 * decaySamples));
        EXPECT_EQ (run.attack.back(), 1.0f);
        EXPECT_EQ (run.decay.back(), 0.0f);
        EXPECT_NEAR (run.attack[static_cast<size_t> (attackSamples / 2) - 1], row.atHalfAttack, 1e-6);
        EXPECT_NEAR (run.decay[static_cast<size_t> (decaySamples / 10) - 1], row.atTenthDecay, 1e-6);

        // ASSERT ends the whole test at the first non-monotonic sample rather than printing one
        // failure per sample.
        for (size_t n = 1; n < run.attack.size(); ++n)
            ASSERT_GE (run.attack[n], run.attack[n - 1]) << "attack rises at sample " << n;
        for (size_t n = 1; n < run.decay.size(); ++n)
            ASSERT_LE (run.decay[n], run.decay[n - 1]) << "decay falls at sample " << n;
    }
}

TEST (EnvelopeGeneratorTiming, ShortestAttackReachesOneOnTheThirdSample)
{
    // 0.00005 s at 44100 Hz is 2.205 samples: phases 0.45, 0.91, then past 1.
    auto env = preparedEnvelope (44100.0, 0.00005, 0.22, 1.0);
    env.retrigger();
    const float first = env.getNextSample();
    const float second = env.getNextSample();
    const float third = env.getNextSample();
    EXPECT_GT (first, 0.0f);
    EXPECT_LT (first, second);
    EXPECT_LT (second, 1.0f);
    EXPECT_EQ (third, 1.0f);
    EXPECT_LT (env.getNextSample(), 1.0f) << "the decay starts on the next sample";
}

TEST (EnvelopeGeneratorRetrigger, RestartsFromTheCurrentLevelOverTheFullAttack)
{
    for (double sampleRate : {44100.0, 48000.0})
    {
        SCOPED_TRACE (sampleRate);
        // A 0.01 s attack is 441 samples at 44100 Hz and 480 at 48000 Hz, and the decay is long
        // enough to pass 0.6 well before it ends.
        auto env = preparedEnvelope (sampleRate, 0.01, 0.3, 0.88);
        env.retrigger();
        float level = 1.0f;
        // The envelope runs through the attack and into the decay until the output has fallen to
        // 0.6 or below, so the retrigger lands mid-decay.
        while (!(env.stage == KVEnvelopeGenerator::Stage::Decay && level <= 0.6f))
            level = env.getNextSample();

        env.retrigger();
        const float first = env.getNextSample();
        EXPECT_GE (first, level) << "no drop at the retrigger";
        EXPECT_LT (first - level, 0.05f) << "no jump at the retrigger";

        // Counting starts at 1 because the first attack sample was already taken before the loop.
        int attackSamples = 1;
        float last = first;
        while (env.stage == KVEnvelopeGenerator::Stage::Attack)
        {
            last = env.getNextSample();
            ++attackSamples;
        }
        EXPECT_EQ (last, 1.0f);
        EXPECT_NEAR (attackSamples, 0.01 * sampleRate, 1.0) << "the whole attack time, whatever the level";
    }
}

TEST (EnvelopeGeneratorRetrigger, StaysAtZeroAfterTheDecayUntilTheNextTrigger)
{
    // Short times, 48 attack and 480 decay samples, let runOneHit finish quickly. The 48000
    // samples that follow are one second of Idle.
    auto env = preparedEnvelope (48000.0, 0.001, 0.01, 0.88);
    runOneHit (env);
    EXPECT_EQ (env.stage, KVEnvelopeGenerator::Stage::Idle);
    for (int n = 0; n < 48000; ++n)
        ASSERT_EQ (env.getNextSample(), 0.0f);
    env.retrigger();
    EXPECT_GT (env.getNextSample(), 0.0f);
}

TEST (EnvelopeGeneratorFailures, BadRatesAndTimesStayFiniteAndInRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        double sampleRate;
        double attack;
        double decay;
    };
    // The first four rows have bad sample rates. The rest have NaN, negative or infinite stage
    // times at a valid rate.
    const Row rows[] = {
        {nan, 0.01, 0.2},    {inf, 0.01, 0.2},     {0.0, 0.01, 0.2},    {-48000.0, 0.01, 0.2},
        {48000.0, nan, nan}, {48000.0, -1.0, 0.0}, {48000.0, inf, 0.2}, {48000.0, 0.01, -inf},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "rate " << row.sampleRate << ", attack " << row.attack << ", decay "
                                         << row.decay);
        auto env = preparedEnvelope (row.sampleRate, row.attack, row.decay, 0.88);
        EXPECT_TRUE (std::isfinite (env.sampleRate));
        env.retrigger();
        // The retrigger at sample 5000 checks restarting from whatever state the bad values left
        // behind.
        for (int n = 0; n < 20000; ++n)
        {
            const float v = env.getNextSample();
            ASSERT_TRUE (std::isfinite (v)) << "sample " << n;
            ASSERT_GE (v, 0.0f);
            ASSERT_LE (v, 1.0f);
            if (n == 5000)
                env.retrigger();
        }
    }

    // A NaN time ends its stage after one sample instead of freezing the envelope.
    auto env = preparedEnvelope (48000.0, nan, nan, 0.88);
    env.retrigger();
    EXPECT_EQ (env.getNextSample(), 1.0f);
    EXPECT_EQ (env.getNextSample(), 0.0f);
    EXPECT_EQ (env.stage, KVEnvelopeGenerator::Stage::Idle);
}
