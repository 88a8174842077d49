/*
 * Turns sample-and-hold rate settings, percentages and patch amounts into display text and back.
 * It also builds the patch bay's source and destination box items from the parameter table's
 * choice lists. One filter template numbers each kept choice from 1 and drops the ones its
 * predicate rejects.
 */
#include "editor/KVModulationTexts.h"

#include "editor/KVVoiceTexts.h"

#include "engine/KVPatchBay.h"
#include "engine/KVSampleHold.h"
#include "processor/KVParameterTable.h"

#include <cmath>

namespace KVModulationTexts
{
namespace
{
// In the order of syncDivisionBeats.
constexpr const char* syncDivisionNames[] = {"4 BAR", "2 BAR", "1 BAR", "3/4",  "1/2",   "1/4",
                                             "1/4T",  "1/8",   "1/8T",  "1/16", "1/16T", "1/32"};
// Checks at compile time that the name table and the beat table have the same count.
static_assert (std::size (syncDivisionNames) == syncDivisionBeats.size());

template<typename LeftOut>
std::vector<Item> patchItems (KVParam row, LeftOut leftOut)
{
    const auto& choices = parameterRow (row).choices;
    std::vector<Item> items;
    // Ids keep the choice number plus one even when earlier choices are dropped, so ids can skip:
    // with choice 2 left out, choices 0, 1 and 3 get ids 1, 2 and 4.
    for (int number = 0; number < choices.size; ++number)
        if (!leftOut (number))
            items.emplace_back (number + 1, juce::String (choices.texts[number]).toUpperCase());
    return items;
}
} // namespace

juce::String sampleHoldRateText (double rateSetting, bool synced)
{
    const auto setting = (float)rateSetting;
    if (synced)
        return syncDivisionNames[getSyncDivisionIndex (setting)];

    // The engine's own free rate, so the text names the frequency that plays.
    const auto hertz = sampleHoldRate (setting, false, 0.0);
    // Below 1 Hz shows two decimals, otherwise one: 0.554 reads "0.55 Hz" and 20 reads "20.0 Hz".
    return juce::String (hertz, hertz < 1.0 ? 2 : 1) + " Hz";
}

juce::String percentText (double value)
{
    return juce::String (juce::roundToInt (value * 100.0)) + "%";
}

juce::String patchAmountText (double amount)
{
    const auto percent = juce::roundToInt (amount * 100.0);
    // Zero counts as positive, and -0.004 rounds to 0, so both read "+0%".
    return (percent >= 0 ? "+" : "") + juce::String (percent) + "%";
}

double patchAmountFromText (const juce::String& text)
{
    // Strips everything but signs, digits and the point before parsing, so "+40%" reads 40 and
    // "-25 %" reads -25.
    const auto percent = text.retainCharacters ("-+0123456789.").getDoubleValue();
    if (std::isnan (percent))
        return 0.0;
    // Percent becomes a fraction and is clamped: 300 gives 3.0, clamped to 1.0, and -25 gives
    // -0.25.
    return juce::jlimit (-1.0, 1.0, percent / 100.0);
}

std::vector<Item> patchSourceItems()
{
    return patchItems (KVParam::patchSource, [] (int source) { return isHeldOffPatchSource (source); });
}

std::vector<Item> patchDestinationItems()
{
    auto items = patchItems (
        KVParam::patchDestination, [] (int destination)
        { return isHeldOffPatchDestination (destination) || destination == (int)KVPatchDestination::masterVolume; });
    // The VCA decay is named after its knob.
    for (auto& [itemId, text] : items)
        if (itemId - 1 == (int)KVPatchDestination::vcaDecay)
            text = KVVoiceTexts::vcaDecayCaption;
    return items;
}
} // namespace KVModulationTexts
