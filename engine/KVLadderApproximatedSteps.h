#pragma once

#include "engine/KVEngineMath.h"
#include "engine/KVFastMath.h"

#include <cmath>
#include <limits>
#include <type_traits>

// The ladder filter's four steps with the approximated functions (KVLadderFilter.h holds the
// model and its plain step, which these follow to within a test's tolerance), rearranged for
// a short serial chain: per step the chain runs feedback, stage 1, 2, 3, 4, each link in the
// near-pole form of tanh; the stages' own-value terms and the input shaper, which nothing
// waits on, go two at a time; the state stays in registers. The curves, with drive and gains
// folded in, are kept while drive and resonance rest.
struct KVLadderApproximatedSteps
{
    // The zeros and poles, in x squared, of KVFastMath::approximateTanh's continued
    // fraction: all real and negative, so the fraction is a product of linear factors.
    static constexpr double tanhZeros[3] = {142.63240276569599513, 39.997978885638231874, 9.8696183486657842574};
    static constexpr double tanhPoles[4] = {536.37422113129109552, 68.942428374152369676, 22.215949394200484231,
                                            2.4674011003560505703};
    static constexpr double tanhPolesOverZeros = 36.0; // product of the poles over that of the zeros

    // held + gain x tanh (drive x x) for the filter's serial chain: the near-pole form
    // (KVFastMath::tanhNearPoles) with gain and drive folded into its constants. The held
    // value, known early, joins the polynomial part, so the chain waits on one square, one
    // sum, one product, the division and one addition.
    struct ChainTanh
    {
        double gain = 0.0;
        double drive = 0.0;
        double numerator[2] = {0.0, 0.0};
        double poles[2] = {1.0, 1.0};
        double quartic[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
        double limit = HUGE_VAL; // x squared beyond which |drive x x| > 3 leaves the fit's range

        ChainTanh() = default;
        ChainTanh (double g, double k) noexcept
            : gain (g)
            , drive (k)
        {
            if (!(std::abs (k) > 1e-9)) // tanh (0 x x) is 0: all constants 0 give it
                return;
            namespace form = KVFastMath::tanhNearPoles;
            const double inverseK = 1.0 / k;
            const double inverseKSquared = inverseK * inverseK;
            numerator[0] = g * form::numerator[0] * inverseKSquared * inverseK;
            numerator[1] = g * form::numerator[1] * inverseK;
            poles[0] = form::poles[0] * inverseKSquared;
            poles[1] = form::poles[1] * inverseKSquared;
            double scale = g * k;
            for (int i = 0; i < 5; ++i, scale *= k * k)
                quartic[i] = form::quartic[i] * scale;
            limit = 9.0 * inverseKSquared;
        }

        double plus (double held, double x) const noexcept { return plus (held, x, 1.0, numerator[0], numerator[1]); }

        // The curve at g times its gain for one host sample, without copying it: only the
        // numerator is scaled ahead; the polynomial part takes g through its factor x, off
        // the chain.
        struct AtGain
        {
            const ChainTanh& curve;
            double gain, numerator0, numerator1;
            double plus (double held, double x) const noexcept
            {
                return curve.plus (held, x, gain, numerator0, numerator1);
            }
        };
        AtGain atGain (double g) const noexcept { return {*this, g, g * numerator[0], g * numerator[1]}; }

    private:
        double plus (double held, double x, double g, double n0, double n1) const noexcept
        {
            const double y = x * x;
            if (y > limit)
                return held + g * gain * KVFastMath::approximateTanh (drive * x);
            const double y2 = y * y;
            const double q =
                ((quartic[0] + quartic[1] * y) + y2 * (quartic[2] + quartic[3] * y)) + (y2 * y2) * quartic[4];
            const double n = n0 * x + (n1 * x) * y;
            const double d = (y + poles[0]) * (y + poles[1]);
            return (held + (g * x) * q) + n / d;
        }
    };

    // gain x tanh (drive x x) in both lanes of a pair, each with its own gain and drive, on the
    // continued fraction (fewer instructions than the chain's form: nothing waits on these
    // results). Factors as in approximateTanh's fraction, the drive folded in as 1 / drive^2.
    struct PairedTanh
    {
        double gain[2] = {0.0, 0.0};
        double drive[2] = {0.0, 0.0};
        KVFastMath::DoublePair scale{0.0, 0.0};
        KVFastMath::DoublePair limit{HUGE_VAL, HUGE_VAL};
        KVFastMath::DoublePair zeros[3] = {{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}};
        KVFastMath::DoublePair poles[4] = {{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}};

        PairedTanh() = default;
        PairedTanh (double g0, double k0, double g1, double k1) noexcept
            : gain{g0, g1}
            , drive{k0, k1}
        {
            // An undriven lane (tanh (0 x x) is 0) gets scale 0 and harmless factors.
            const double g[2] = {g0, g1}, k[2] = {k0, k1};
            double inverseKSquared[2], laneScale[2], laneLimit[2];
            for (int lane = 0; lane < 2; ++lane)
            {
                const bool driven = std::abs (k[lane]) > 1e-9;
                inverseKSquared[lane] = driven ? 1.0 / (k[lane] * k[lane]) : 1.0;
                laneScale[lane] = driven ? g[lane] / k[lane] * tanhPolesOverZeros : 0.0;
                laneLimit[lane] = driven ? 9.0 * inverseKSquared[lane] : HUGE_VAL;
            }
            const auto lanes = [&] (double perSquare) {
                return KVFastMath::DoublePair{perSquare * inverseKSquared[0], perSquare * inverseKSquared[1]};
            };
            scale = {laneScale[0], laneScale[1]};
            limit = {laneLimit[0], laneLimit[1]};
            for (int i = 0; i < 3; ++i)
                zeros[i] = lanes (tanhZeros[i]);
            for (int i = 0; i < 4; ++i)
                poles[i] = lanes (tanhPoles[i]);
        }

        KVFastMath::DoublePair operator() (KVFastMath::DoublePair x) const noexcept { return evaluate (x, 1.0, scale); }

        // The curve at g times its gains for one host sample, without copying it.
        struct AtGain
        {
            const PairedTanh& curve;
            double gain;
            KVFastMath::DoublePair scale;
            KVFastMath::DoublePair operator() (KVFastMath::DoublePair x) const noexcept
            {
                return curve.evaluate (x, gain, scale);
            }
        };
        AtGain atGain (double g) const noexcept { return {*this, g, scale * KVFastMath::DoublePair{g, g}}; }

    private:
        KVFastMath::DoublePair evaluate (KVFastMath::DoublePair x, double g,
                                         KVFastMath::DoublePair gScale) const noexcept
        {
            const auto y = x * x;
            if (anyGreater (y, limit))
                return {g * gain[0] * KVFastMath::approximateTanh (drive[0] * x.low()),
                        g * gain[1] * KVFastMath::approximateTanh (drive[1] * x.high())};
            const auto numerator = (gScale * x * (y + zeros[2])) * ((y + zeros[0]) * (y + zeros[1]));
            const auto denominator = ((y + poles[0]) * (y + poles[1])) * ((y + poles[2]) * (y + poles[3]));
            return numerator / denominator;
        }
    };

    // The approximated steps' curves that depend on the drive alone (the stages' at unit
    // gain) and those that depend on the resonance too. Drive and resonance mostly rest,
    // while the stage gain follows the cutoff, which an envelope moves on every sample; a
    // modulated resonance rebuilds only the two curves it shapes.
    struct DriveCurves
    {
        double driveAmount = std::numeric_limits<double>::quiet_NaN();
        ChainTanh stages[4];
        PairedTanh ownTerms12, ownTerms34, shaper;

        DriveCurves() = default;
        template<typename StepTerms>
        explicit DriveCurves (const StepTerms& t) noexcept
            : driveAmount (t.driveAmount)
        {
            const double* k = t.stageDrives;
            for (int i = 0; i < 4; ++i)
                stages[i] = ChainTanh (1.0, k[i]);
            ownTerms12 = PairedTanh (1.0, k[0], 1.0, k[1]);
            ownTerms34 = PairedTanh (1.0, k[2], 1.0, k[3]);
            const double inverseNormaliser = t.shaperNormaliser > 1e-6 ? 1.0 / t.shaperNormaliser : 0.0;
            shaper = PairedTanh (inverseNormaliser, t.shaperDrive, inverseNormaliser, t.shaperDrive);
        }
    };

    struct ResonanceCurves
    {
        double driveAmount = std::numeric_limits<double>::quiet_NaN();
        double resonance = std::numeric_limits<double>::quiet_NaN();
        ChainTanh feedback, output;

        ResonanceCurves() = default;
        template<typename StepTerms>
        explicit ResonanceCurves (const StepTerms& t) noexcept
            : driveAmount (t.driveAmount)
            , resonance (t.resonance)
            , feedback (-t.feedback, t.feedbackDrive) // subtracts
            , output (1.0, t.outputResonanceGain * t.outputDriveGainA * t.outputDriveGainB)
        {
        }
    };

    DriveCurves driveCurves;
    ResonanceCurves resonanceCurves;

    // The four steps of one host sample on the filter's state with the terms it computed,
    // calling betweenLinks as KVLadderFilter::processHostSample does; returns the fourth
    // output and leaves previousInput and lastOutput to the filter. Templated on the filter
    // only so that the filter's header can include this one.
    template<typename Filter, typename BetweenLinks>
    double process (Filter& filter, double mix, const typename Filter::StepTerms& t,
                    BetweenLinks& betweenLinks) noexcept
    {
        using KVFastMath::DoublePair;
        if (!(t.driveAmount == driveCurves.driveAmount))
            driveCurves = DriveCurves (t);
        if (!(t.resonance == resonanceCurves.resonance && t.driveAmount == resonanceCurves.driveAmount))
            resonanceCurves = ResonanceCurves (t);
        const auto& curves = driveCurves;
        const double g = t.stageGain;
        const auto stage1 = curves.stages[0].atGain (g), stage2 = curves.stages[1].atGain (g),
                   stage3 = curves.stages[2].atGain (g), stage4 = curves.stages[3].atGain (g);
        const auto ownTerms12 = curves.ownTerms12.atGain (g), ownTerms34 = curves.ownTerms34.atGain (g);

        // The four interpolated inputs and their shaped values.
        double scaled[4], shaped[4];
        for (int j = 1; j <= 4; ++j)
            scaled[j - 1] = t.inputScale * (filter.previousInput + j * 0.25 * (mix - filter.previousInput));
        if (t.shaperNormaliser > 1e-6)
        {
            const auto first = curves.shaper ({scaled[0], scaled[1]});
            const auto second = curves.shaper ({scaled[2], scaled[3]});
            shaped[0] = first.low();
            shaped[1] = first.high();
            shaped[2] = second.low();
            shaped[3] = second.high();
        }
        else
        {
            for (int j = 0; j < 4; ++j)
                shaped[j] = scaled[j];
        }

        const double outputFeedback = t.outputFeedback * filter.lastOutput;
        double* const stageOutputs = filter.stageOutputs;
        double s1 = stageOutputs[0], s2 = stageOutputs[1], s3 = stageOutputs[2], s4 = stageOutputs[3];
        double lowpass = filter.inputLowpass;

        // Each step's links get their numbers at compile time, so what runs between them is
        // placed there as straight-line code.
        forEachIndex<4> (
            [&] (auto j)
            {
                using Link = std::integral_constant<int, Filter::linksPerStep * j>;
                lowpass += (scaled[j] - lowpass) * filter.inputLowpassCoefficient;
                double u = t.dryWeight * scaled[j] + t.shapedWeight * shaped[j] + t.lowpassWeight * lowpass;
                u = resonanceCurves.feedback.plus ((u + t.evenWeight * (u * u - 0.25) - outputFeedback), s4);
                betweenLinks (Link{});

                const DoublePair states12{s1, s2}, states34{s3, s4};
                const auto held12 = states12 - ownTerms12 (states12);
                const auto held34 = states34 - ownTerms34 (states34);
                s1 = stage1.plus (held12.low(), u);
                betweenLinks (std::integral_constant<int, Link::value + 1>{});
                s2 = stage2.plus (held12.high(), s1);
                betweenLinks (std::integral_constant<int, Link::value + 2>{});
                s3 = stage3.plus (held34.low(), s2);
                betweenLinks (std::integral_constant<int, Link::value + 3>{});
                s4 = stage4.plus (held34.high(), s3);
                betweenLinks (std::integral_constant<int, Link::value + 4>{});
            });

        stageOutputs[0] = s1;
        stageOutputs[1] = s2;
        stageOutputs[2] = s3;
        stageOutputs[3] = s4;
        filter.inputLowpass = lowpass;
        return resonanceCurves.output.plus (0.0, s4);
    }
};
