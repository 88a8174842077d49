// The value texts, text readers and box tables of the trigger-effect, sample-and-hold
// and patch-bay controls, checked as the pure functions the knobs install.

#include "editor/KVModulationTexts.h"

#include <gtest/gtest.h>

#include <set>

using namespace KVModulationTexts;

TEST (ModulationTexts, SampleHoldRateShowsDivisionsWhileSyncedAndHertzWhileFree)
{
    struct Case
    {
        double rate;
        bool synced;
        const char* text;
    };
    // Synced, the rate picks a division, so nearby rates share one (0.48 and 0.5 both read 1/2),
    // running from 4 BAR at 0 to 1/32 at 1. Free, it reads hertz from 0.02 at 0 to 20.0 at 1. The
    // tested texts keep two decimals below 1 Hz and one above.
    const Case cases[] = {
        {0.48, true, "1/2"},
        {0.48, false, "0.55 Hz"},
        {0.64, true, "1/4T"},
        {0.64, false, "1.7 Hz"},
        {0.0, false, "0.02 Hz"},
        {1.0, false, "20.0 Hz"},
        {0.0, true, "4 BAR"},
        {1.0, true, "1/32"},
        {0.5, true, "1/2"},
        {0.5, false, "0.63 Hz"},
        {0.6, false, "1.3 Hz"},
        {5.0 / 14.0, true, "3/4"},
        // Outside the knob's range: clamped like the engine's rate.
        {-0.5, false, "0.02 Hz"},
        {2.0, true, "1/32"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (sampleHoldRateText (c.rate, c.synced), c.text) << c.rate << (c.synced ? " synced" : " free");
}

TEST (ModulationTexts, PercentRoundsHalvesToEven)
{
    // Halves go to the even percent: 0.125 gives 12 and 0.375 gives 38.
    const std::pair<double, const char*> cases[] = {
        {0.7, "70%"}, {0.0, "0%"}, {1.0, "100%"}, {0.45, "45%"}, {0.125, "12%"}, {0.375, "38%"}, {0.08, "8%"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (percentText (value), text) << value;
}

TEST (ModulationTexts, PatchAmountShowsASignedPercentage)
{
    // A value that rounds to zero shows +0%, never -0%, as -0.001 does. Halves round as in
    // percentText, so 0.125 gives +12%.
    const std::pair<double, const char*> cases[] = {
        {0.0, "+0%"}, {0.42, "+42%"}, {-0.3, "-30%"}, {1.0, "+100%"}, {-1.0, "-100%"}, {-0.001, "+0%"}, {0.125, "+12%"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (patchAmountText (value), text) << value;
}

TEST (ModulationTexts, PatchAmountReadsTypedPercentagesAndFallsBackToZero)
{
    // Typed text reads as a percentage clamped to -100..100, so 300 gives 1 and -300 gives -1.
    // Spaces and a percent sign are ignored, and a number is found among other characters (x-5y
    // gives -0.05). Text with no digits, such as "", - or ., gives 0.
    const std::pair<const char*, double> cases[] = {
        {"-25%", -0.25}, {"300", 1.0},    {"abc", 0.0}, {"+42%", 0.42}, {"-300", -1.0},  {"", 0.0},
        {"12.5", 0.125}, {" 7 % ", 0.07}, {"-", 0.0},   {".", 0.0},     {"x-5y", -0.05},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ (patchAmountFromText (text), value) << '"' << text << '"';

    // A number far beyond any double reads as the range's end, never as infinity or NaN.
    EXPECT_EQ (patchAmountFromText (juce::String::repeatedString ("9", 400)), 1.0);
    EXPECT_EQ (patchAmountFromText ("-" + juce::String::repeatedString ("9", 400)), -1.0);
}

TEST (ModulationTexts, PatchBoxesOfferEveryWorkingEntryAndLeaveTheGaps)
{
    // Source ids run 1 to 19 with 13 to 16 left out, and index 12 must hold id 17, MOD WHEEL.
    const auto sources = patchSourceItems();
    std::set<int> sourceIds;
    for (const auto& [id, text] : sources)
        sourceIds.insert (id);
    EXPECT_EQ (sourceIds.size(), 15u);
    for (int id = 1; id <= 19; ++id)
        EXPECT_EQ (sourceIds.count (id), (id >= 13 && id <= 16) ? 0u : 1u) << id;
    EXPECT_EQ (sources[12].second, "MOD WHEEL");
    EXPECT_EQ (sources[12].first, 17);

    // Destination ids run 1 to 41 with 18 and 21 to 24 left out, 36 in all, and id 41 must be the
    // last item.
    const auto destinations = patchDestinationItems();
    ASSERT_EQ (destinations.size(), 36u);
    std::set<int> destinationIds;
    for (const auto& [id, text] : destinations)
        destinationIds.insert (id);
    for (int id = 1; id <= 41; ++id)
        EXPECT_EQ (destinationIds.count (id), (id == 18 || (id >= 21 && id <= 24)) ? 0u : 1u) << id;

    const std::pair<int, const char*> named[] = {
        {15, "DECAY / RING"}, {19, "TUBE GAIN"},       {20, "HARD SYNC"},       {25, "PITCH STEP 1"},
        {32, "PITCH STEP 8"}, {33, "VELOCITY STEP 1"}, {40, "VELOCITY STEP 8"}, {41, "FLAM TIME"},
    };
    for (const auto& [id, text] : named)
    {
        // Before C++20 a lambda cannot capture a structured binding, so the id is copied in with
        // an init-capture.
        const auto found = std::find_if (destinations.begin(), destinations.end(),
                                         [id = id] (const auto& item) { return item.first == id; });
        ASSERT_NE (found, destinations.end()) << id;
        EXPECT_EQ (found->second, text);
    }
    EXPECT_EQ (destinations.back().first, 41);
}
