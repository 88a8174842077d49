#include "LadderFilterRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using laddertest::preparedFilter;
using laddertest::Settings;

// The approximated steps are rearranged (other tanh forms, own-value terms two at a time,
// curves kept between changes of drive and resonance): they must follow the standard steps
// closely wherever the filter goes: at rest, with drive and resonance moving every sample,
// driven past the approximations' range (|drive x x| > 3), and at drives below 1.
TEST (LadderFilterSteps, ApproximatedStepsFollowTheStandardOnesAcrossSettings)
{
    struct Row
    {
        const char* name;
        Settings settings;
        double inputLevel;
        bool moveDriveAndResonance;
        double tolerance;
    };
    const Row rows[] = {
        {"the default patch's filter", {7000.0, 0.22, 1.55, 0.0}, 0.8, false, 1e-7},
        {"resonant and driven", {400.0, 1.0, 4.0, 0.0}, 0.8, false, 1e-7},
        // Five times the mixer's largest level: the continued fraction's 3e-8 near |x| = 3
        // shows as a few 1e-6 however the steps are arranged; a wrong branch, far more.
        {"driven past the fitted range", {2000.0, 0.0, 1.0, 2.0}, 5.0, false, 2e-5},
        {"drive below 1", {1500.0, 0.5, 0.6, 0.0}, 0.8, false, 1e-7},
        {"drive and resonance moving", {1200.0, 0.6, 2.0, 0.0}, 0.8, true, 1e-7},
    };
    const double sampleRate = 48000.0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto approximated = preparedFilter (sampleRate, row.settings);
        auto standard = preparedFilter (sampleRate, row.settings);
        double worst = 0.0, level = 0.0;
        for (int n = 0; n < 9600; ++n)
        {
            const double input = row.inputLevel * (std::sin (n * 0.021) + 0.3 * std::sin (n * 0.17));
            for (auto* filter : {&approximated, &standard})
            {
                filter->cutoffModulation = row.settings.modulation + std::sin (n * 0.002);
                if (row.moveDriveAndResonance)
                {
                    filter->targetDrive = 2.0 + 1.5 * std::sin (n * 0.003);
                    filter->targetResonance = 0.5 + 0.5 * std::sin (n * 0.0041);
                }
                filter->smoothParameters();
            }
            const double fast = approximated.processHostSample (input);
            double reference;
            {
                const KVFastMath::StandardFunctionsScope standardFunctions;
                reference = standard.processHostSample (input);
            }
            worst = std::max (worst, std::abs (fast - reference));
            level = std::max (level, std::abs (reference));
        }
        EXPECT_GT (level, 0.05);
        EXPECT_LT (worst, row.tolerance) << "largest difference of the outputs";
    }
}
