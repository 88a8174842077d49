#pragma once

#include "engine/KVEngineMath.h"
#include "engine/KVFastMath.h"
#include "engine/KVLadderApproximatedSteps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

// Stage gain per oversampled step against the cutoff as a fraction of 0.45 x the host
// rate (index 0 = 0 Hz, index 128 = 0.45 x host rate), read with linear interpolation.
// clang-format off
inline constexpr std::array<double, 129> ladderGainTable {
    0.0, 0.012616014859779, 0.02507672251741, 0.037387798680005,
    0.049554716065457, 0.061582755333292, 0.073477015394702, 0.085242423152001,
    0.096883742718416, 0.108405584170769, 0.119812411890222, 0.131108552549682,
    0.142298202810681, 0.153385436797296, 0.164374213419953, 0.175268383627537,
    0.186071697671904, 0.196787812474426, 0.207420299189332, 0.217972651062955,
    0.228448291691136, 0.238850583778565, 0.249182838503127, 0.259448325584768,
    0.269650284151333, 0.279791934482389, 0.289876490695397, 0.299907174415659,
    0.309887229441147, 0.319819937374216, 0.329708634142772, 0.339556727271791,
    0.349367713689844, 0.359145197761533, 0.368892909121977, 0.378614719749043,
    0.388314659537297, 0.39799692942776, 0.407665910891133, 0.41732617024967,
    0.426982455943892, 0.436639686394638, 0.446302925570349, 0.45597734274144,
    0.465668152196703, 0.475380527939322, 0.485119487633627, 0.494889739449878,
    0.5046954851387, 0.514540172943763, 0.524426195237516, 0.53435452857462,
    0.54432431882909, 0.554332421826369, 0.564372920771137, 0.574436655565506,
    0.58451081447548, 0.594578652650071, 0.604619410166013, 0.614608498955562,
    0.62451800824145, 0.634317540329652, 0.643975337045078, 0.653459602615948,
    0.662739886441135, 0.671788372552015, 0.680580937894717, 0.689097884434354,
    0.697324307455546, 0.70525011831158, 0.71286978159094, 0.720181848465734,
    0.727188370937257, 0.733894271156704, 0.740306722524899, 0.746434580389173,
    0.752287883415606, 0.757877433759157, 0.763214455233191, 0.768310323265341,
    0.773176357690391, 0.777823668539817, 0.78226304524582, 0.786504880566761,
    0.790559121708181, 0.794435242338092, 0.79814223035171, 0.801688587267513,
    0.805082336011799, 0.808331034574067, 0.811441793603559, 0.814421296486483,
    0.817275820812809, 0.82001126042926, 0.822633147497026, 0.825146674142492,
    0.827556713417953, 0.829867839386067, 0.832084346213824, 0.834210266214898,
    0.836249386817763, 0.838205266464559, 0.840081249464851, 0.841880479841491,
    0.843605914214054, 0.84526033377031, 0.846846355378541, 0.848366441894155,
    0.849822911713357, 0.851217947625119, 0.852553605010501, 0.853831819435959,
    0.855054413684509, 0.856223104265868, 0.8573395074439, 0.85840514481696,
    0.859421448484086, 0.860389765827478, 0.861311363939317, 0.862187433718731,
    0.86301909366262, 0.863807393372102, 0.864553316794516, 0.865257785219236,
    0.865921660044008, 0.86654574532704, 0.867130790138806, 0.867677490726215,
    0.868186492500732,
};
// clang-format on

// The voice's saturating four-pole low-pass: four tanh one-pole stages with resonance
// feedback from the last stage, a drive-dependent input shaper and a per-step gain from
// ladderGainTable. It runs four steps per host sample on a straight line between two
// mixer samples and keeps the fourth output; it has no decimation filter and no
// high-pass or band-pass outputs. Cutoff limits and the table position refer to the
// host rate, not the four-times rate. With the approximated math functions the four steps
// run as KVLadderApproximatedSteps, rearranged for speed; the plain step here is the model.
struct KVLadderFilter
{
    static constexpr double minCutoff = 20.0;
    static constexpr double maxCutoff = 18000.0;
    static constexpr double fullResonanceCutoffScale = 0.6171875;
    static constexpr double logFullResonanceCutoffScale = -0.48258241145259567; // ln 0.6171875
    static constexpr double maxStageGain = 0.98;

    double sampleRate = 44100.0;
    double stageOutputs[4] = {0.0, 0.0, 0.0, 0.0};
    double previousInput = 0.0;
    double lastOutput = 0.0;
    double inputLowpass = 0.0;
    double inputLowpassCoefficient = 0.0;

    double targetCutoff = 7000.0;
    double currentCutoff = 7000.0;
    double targetResonance = 0.22;
    double currentResonance = 0.22;
    double targetDrive = 1.55;
    double currentDrive = 1.55;
    double cutoffModulation = 0.0; // octaves
    double smoothingCoefficient = 0.001;

    // Everything in one oversampled step that depends only on cutoff, resonance, drive and
    // modulation: constant over the four steps of a host sample.
    struct StepTerms
    {
        double resonance = 0.0;
        double cutoff = minCutoff; // compensated and limited, Hz
        double tablePosition = 0.0;
        double stageGain = 0.0;
        double driveAmount = 0.0; // D
        double inputScale = 1.0;
        double shaperDrive = 1.0;
        double shaperNormaliser = 0.0; // tanh of shaperDrive; at most 1e-6 leaves the shaper out
        double dryWeight = 1.0;
        double shapedWeight = 0.0;
        double lowpassWeight = 0.0;
        double evenWeight = 0.0;
        double feedback = 0.0;
        double feedbackDrive = 1.1;
        double outputFeedback = 0.0;
        double stageDrives[4] = {1.0, 1.012, 0.998, 1.008};
        double outputResonanceGain = 1.0;
        double outputDriveGainA = 1.0;
        double outputDriveGainB = 1.04;
    };

    // prepare leaves the targets alone: the current values take them, so a new rate does
    // not glide from stale values.
    void prepare (double rate) noexcept
    {
        sampleRate = safeSampleRate (rate);
        smoothingCoefficient = 1.0 - std::exp (-1.0 / (0.02 * sampleRate));
        inputLowpassCoefficient = 1.0 - std::exp (-2.0 * 3.141592653589793 * 220.0 / (4.0 * sampleRate));
        currentCutoff = targetCutoff;
        currentResonance = targetResonance;
        currentDrive = targetDrive;
        reset();
    }

    void reset() noexcept
    {
        for (auto& stage : stageOutputs)
            stage = 0.0;
        previousInput = 0.0;
        lastOutput = 0.0;
        inputLowpass = 0.0;
    }

    // Once per host sample, before the four steps: a 20 ms glide toward the targets.
    // A non-finite target is ignored so the glide state stays usable.
    void smoothParameters() noexcept
    {
        if (std::isfinite (targetCutoff))
            currentCutoff += (targetCutoff - currentCutoff) * smoothingCoefficient;
        if (std::isfinite (targetResonance))
            currentResonance += (targetResonance - currentResonance) * smoothingCoefficient;
        if (std::isfinite (targetDrive))
            currentDrive += (targetDrive - currentDrive) * smoothingCoefficient;
    }

    // The four interpolated steps of one host sample; returns the fourth output. Only the
    // fourth step's output is used (the steps feed back lastOutput, the previous sample's).
    double processHostSample (double mix) noexcept
    {
        return processHostSample (mix, [] (auto) {});
    }

    // The serial chain of the four steps has 20 links (per step the feedback, then stages 1
    // to 4), each waiting on a division.
    static constexpr int linksPerStep = 5;
    static constexpr int chainLinks = 4 * linksPerStep;

    // The same, calling betweenLinks (k) after link k = 0 .. 19 of the chain (k as a
    // std::integral_constant): work placed there that does not touch the filter runs while the
    // chain waits on its divisions (small pieces spread over many links fill those waits; one
    // large piece between two steps mostly waits itself). The standard steps are not split
    // into links: they make the step's five calls after it.
    template<typename BetweenLinks>
    double processHostSample (double mix, BetweenLinks&& betweenLinks) noexcept
    {
        mix = finiteOrZero (mix); // a NaN would stay in the stages for good
        const StepTerms& terms = computeStepTerms();
        double y;
        if (KVFastMath::useStandardFunctions)
        {
            forEachIndex<4> (
                [&] (auto j)
                {
                    advanceStages (previousInput + (j + 1) * 0.25 * (mix - previousInput), terms);
                    forEachIndex<linksPerStep> (
                        [&] (auto k) { betweenLinks (std::integral_constant<int, linksPerStep * j + k>{}); });
                });
            y = outputOf (terms);
        }
        else
        {
            y = approximatedSteps.process (*this, mix, terms, betweenLinks);
        }
        previousInput = mix;
        lastOutput = y;
        return y;
    }

    // One oversampled step with its terms computed afresh.
    double processSample (double x) noexcept { return processStep (x, computeStepTerms()); }

    // The terms of this host sample. Only the cutoff's part moves on every sample (an
    // envelope modulates it); the rest depends on resonance and drive alone and is kept while
    // both (and the choice of math functions) stay put.
    const StepTerms& computeStepTerms() noexcept
    {
        if (!(currentDrive == termsDrive && KVFastMath::useStandardFunctions == termsUseStandardFunctions))
            updateResonanceAndDriveTerms();
        else if (!(currentResonance == terms.resonance))
            updateResonanceTerms(); // a modulated resonance moves on every sample, the drive mostly rests

        // 2^modulation x 0.6171875^s, approximated as one exponential.
        double fc =
            KVFastMath::useStandardFunctions
                ? std::exp2 (cutoffModulation) * currentCutoff * std::pow (fullResonanceCutoffScale, resonanceShape)
                : KVFastMath::approximateExp (cutoffModulation * 0.6931471805599453 +
                                              resonanceShape * logFullResonanceCutoffScale) *
                      currentCutoff;
        // Written so that a NaN cutoff also lands on the floor.
        if (!(fc >= minCutoff))
            fc = minCutoff;
        else
            fc = std::min (fc, std::min (0.45 * sampleRate, maxCutoff)); // no NaN left here
        terms.cutoff = fc;

        const double p = clampOrLow (fc / sampleRate / 0.45 * 128.0, 0.0, 128.0);
        // p is never negative, so truncation is the floor (and needs no library call).
        const int i = clampOrLow (static_cast<int> (p), 0, 127);
        terms.tablePosition = p;
        const auto lower = ladderGainTable[static_cast<size_t> (i)];
        const auto upper = ladderGainTable[static_cast<size_t> (i + 1)];
        terms.stageGain = clampOrLow (lower + (upper - lower) * (p - i), 0.0, maxStageGain);
        return terms;
    }

    void updateResonanceAndDriveTerms() noexcept
    {
        StepTerms& t = terms;
        const double d = currentDrive;
        termsDrive = d;
        termsUseStandardFunctions = KVFastMath::useStandardFunctions;

        const double driveAmount = clampOrLow ((d - 1.0) / 3.0, 0.0, 1.0);
        const double a = clampOrLow (2.0 * (1.0 - d), 0.0, 1.0);
        t.driveAmount = driveAmount;
        t.inputScale = 1.0 - 0.22 * a;
        t.shaperDrive = 1.0 + 1.65 * driveAmount;
        t.shaperNormaliser = KVFastMath::tanh (t.shaperDrive);
        t.dryWeight = 1.0 - 0.72 * driveAmount;
        t.shapedWeight = 0.72 * driveAmount;
        t.lowpassWeight = 0.14 * driveAmount;
        t.evenWeight = 0.018 * driveAmount;

        const double k = 1.0 + 0.075 * driveAmount;
        t.stageDrives[0] = k;
        t.stageDrives[1] = 1.012 * k;
        t.stageDrives[2] = 0.998 * k;
        t.stageDrives[3] = 1.008 * k;

        t.outputDriveGainA = 1.0 + 0.08 * driveAmount;
        t.outputDriveGainB = 1.04 + 0.04 * driveAmount;
        updateResonanceTerms();
    }

    void updateResonanceTerms() noexcept
    {
        StepTerms& t = terms;
        const double res = currentResonance;
        t.resonance = res;

        const double r = clampOrLow (res, 0.0, 1.0);
        const double s = r * r * (3.0 - 2.0 * r);
        resonanceShape = s;

        t.feedback = 4.12 * s;
        t.feedbackDrive = 1.1 + 0.2 * res;
        t.outputFeedback = 0.03 * res;
        t.outputResonanceGain = 1.0 + 0.2 * res;
    }

    // The terms of the last host sample and the keys of their resting part (NaN: none yet).
    StepTerms terms{std::numeric_limits<double>::quiet_NaN()};
    double termsDrive = std::numeric_limits<double>::quiet_NaN();
    bool termsUseStandardFunctions = false;
    double resonanceShape = 0.0; // the smoothstep of the resonance

    double processStep (double x, const StepTerms& t) noexcept
    {
        advanceStages (x, t);
        return outputOf (t);
    }

    void advanceStages (double x, const StepTerms& t) noexcept
    {
        const double scaled = t.inputScale * x;
        inputLowpass += (scaled - inputLowpass) * inputLowpassCoefficient;

        const double shaped =
            t.shaperNormaliser > 1e-6 ? KVFastMath::tanh (t.shaperDrive * scaled) / t.shaperNormaliser : scaled;
        double u = t.dryWeight * scaled + t.shapedWeight * shaped + t.lowpassWeight * inputLowpass;
        // The feedback reads the fourth stage before this step updates it.
        u = u + t.evenWeight * (u * u - 0.25) - t.feedback * KVFastMath::tanh (t.feedbackDrive * stageOutputs[3]) -
            t.outputFeedback * lastOutput;

        const double g = t.stageGain;
        const double* k = t.stageDrives;
        stageOutputs[0] += g * (KVFastMath::tanh (k[0] * u) - KVFastMath::tanh (k[0] * stageOutputs[0]));
        stageOutputs[1] += g * (KVFastMath::tanh (k[1] * stageOutputs[0]) - KVFastMath::tanh (k[1] * stageOutputs[1]));
        stageOutputs[2] += g * (KVFastMath::tanh (k[2] * stageOutputs[1]) - KVFastMath::tanh (k[2] * stageOutputs[2]));
        stageOutputs[3] += g * (KVFastMath::tanh (k[3] * stageOutputs[2]) - KVFastMath::tanh (k[3] * stageOutputs[3]));
    }

    double outputOf (const StepTerms& t) const noexcept
    {
        return KVFastMath::tanh (t.outputResonanceGain * stageOutputs[3] * t.outputDriveGainA * t.outputDriveGainB);
    }

    // The approximated steps' curves, kept from one host sample to the next.
    KVLadderApproximatedSteps approximatedSteps;
};
