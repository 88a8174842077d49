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
    const std::pair<double, const char*> cases[] = {
        {0.7, "70%"}, {0.0, "0%"}, {1.0, "100%"}, {0.45, "45%"}, {0.125, "12%"}, {0.375, "38%"}, {0.08, "8%"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (percentText (value), text) << value;
}

TEST (ModulationTexts, PatchAmountShowsASignedPercentage)
{
    const std::pair<double, const char*> cases[] = {
        {0.0, "+0%"}, {0.42, "+42%"}, {-0.3, "-30%"}, {1.0, "+100%"}, {-1.0, "-100%"}, {-0.001, "+0%"}, {0.125, "+12%"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (patchAmountText (value), text) << value;
}

TEST (ModulationTexts, PatchAmountReadsTypedPercentagesAndFallsBackToZero)
{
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

TEST (ModulationTexts, BoxItemIdsMapToTheStoredValues)
{
    // Loop length: item id to steps; an empty selection (0) means 8.
    const std::pair<int, int> loopLengths[] = {{1, 8}, {2, 4}, {3, 3}, {4, 2}, {0, 8}, {5, 8}};
    for (const auto& [id, steps] : loopLengths)
        EXPECT_EQ (loopLengthFromItemId (id), steps) << id;

    EXPECT_EQ (choiceIndexFromItemId (0, 3), 0);
    EXPECT_EQ (choiceIndexFromItemId (4, 3), 3);
    EXPECT_EQ (choiceIndexFromItemId (9, 4), 4);

    // Patch source: id - 1, the LFO sources (12..15) and an empty selection stored as off.
    const std::pair<int, int> sources[] = {{1, 0},  {0, 0},   {2, 1},   {12, 11}, {13, 0},
                                           {16, 0}, {17, 16}, {19, 18}, {20, 18}, {-4, 0}};
    for (const auto& [id, stored] : sources)
        EXPECT_EQ (patchSourceFromItemId (id), stored) << id;

    // Patch destination: master volume (17) passes, the LFO rates (20..23) are off.
    const std::pair<int, int> destinations[] = {{1, 0},  {0, 0},   {18, 17}, {20, 19}, {21, 0},
                                                {24, 0}, {25, 24}, {40, 39}, {41, 40}, {42, 40}};
    for (const auto& [id, stored] : destinations)
        EXPECT_EQ (patchDestinationFromItemId (id), stored) << id;
}

TEST (ModulationTexts, PatchBoxesOfferEveryWorkingEntryAndLeaveTheGaps)
{
    std::set<int> sourceIds;
    for (const auto& [id, text] : patchSourceItems)
        sourceIds.insert (id);
    EXPECT_EQ (sourceIds.size(), 15u);
    for (int id = 1; id <= 19; ++id)
        EXPECT_EQ (sourceIds.count (id), (id >= 13 && id <= 16) ? 0u : 1u) << id;
    EXPECT_STREQ (patchSourceItems[12].second, "MOD WHEEL");
    EXPECT_EQ (patchSourceItems[12].first, 17);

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
        const auto found = std::find_if (destinations.begin(), destinations.end(),
                                         [id = id] (const auto& item) { return item.first == id; });
        ASSERT_NE (found, destinations.end()) << id;
        EXPECT_EQ (found->second, text);
    }
    EXPECT_EQ (destinations.back().first, 41);
}
