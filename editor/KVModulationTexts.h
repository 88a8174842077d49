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

// A patch box's items in box order, with their ids: item id - 1 is the source or destination
// number, and the names are the table's in capitals.
using Item = std::pair<int, juce::String>;

// Every source but the four LFOs (ids 13 to 16), which are not offered.
std::vector<Item> patchSourceItems();

// Every destination but master volume (id 18), reached only through the host or a stored
// state, and the four LFO rates (ids 21 to 24), which are not offered.
std::vector<Item> patchDestinationItems();
} // namespace KVModulationTexts
