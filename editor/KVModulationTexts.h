#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// How the trigger-effect, sample-and-hold and patch-bay controls show and read their
// values, and what their boxes list: pure functions and tables, free of any component,
// so the knobs install them and tests check them directly.
namespace KVModulationTexts
{
// A sample-and-hold rate setting (0..1): the division name while synced ("1/2", "1/4T"),
// otherwise the free rate in hertz ("0.55 Hz", "20.0 Hz").
juce::String sampleHoldRateText (double rateSetting, bool synced);

// A 0..1 amount as a whole percentage, halves to even: 0.7 gives "70%".
juce::String percentText (double value);

// A patch cable's bipolar amount as a signed percentage: "+0%", "+42%", "-30%".
juce::String patchAmountText (double amount);

// A typed patch amount in percent ("-25%", "+40", "300") as -1..1; anything that is
// not a number reads 0.
double patchAmountFromText (const juce::String& text);

// The loop-length box lists 8, 4, 3 and 2 steps; an empty selection means 8.
int loopLengthFromItemId (int itemId);

// A rate or time box's choice index from its item id, 0 for an empty selection.
int choiceIndexFromItemId (int itemId, int lastIndex);

// What a patch box stores for an item id (the id - 1, with the held-off LFO entries and an
// empty selection stored as off); the box sends id - 1 itself and the parameter clamps it.
int patchSourceFromItemId (int itemId);
int patchDestinationFromItemId (int itemId);

using Item = std::pair<int, const char*>;

// Item id - 1 is the source number. The four LFO sources (ids 13 to 16) are not offered.
inline constexpr Item patchSourceItems[] = {
    {1, "OFF"},           {2, "PITCH SEQ"},     {3, "VELOCITY"},   {4, "VCF EG"},     {5, "VCA EG"},
    {6, "VCO1 PITCH EG"}, {7, "VCO2 PITCH EG"}, {8, "VCO1 AUDIO"}, {9, "VCO2 AUDIO"}, {10, "NOISE"},
    {11, "GATE"},         {12, "KEYTRACK"},     {17, "MOD WHEEL"}, {18, "S&H 1"},     {19, "S&H 2"},
};

// Every destination item, in box order, with its id: item id - 1 is the destination number.
// Master volume (id 18) is reached only through the host or a stored state, and the four
// LFO rates (ids 21 to 24) are not offered.
std::vector<std::pair<int, juce::String>> patchDestinationItems();
} // namespace KVModulationTexts
