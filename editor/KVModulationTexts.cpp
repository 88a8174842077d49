#include "editor/KVModulationTexts.h"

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
static_assert (std::size (syncDivisionNames) == syncDivisionBeats.size());

const auto lastPatchSource = (int)parameterRow (KVParam::patchSource).maximum;
const auto lastPatchDestination = (int)parameterRow (KVParam::patchDestination).maximum;
} // namespace

juce::String sampleHoldRateText (double rateSetting, bool synced)
{
    const auto setting = (float)rateSetting;
    if (synced)
        return syncDivisionNames[getSyncDivisionIndex (setting)];

    // The engine's own free rate, so the text names the frequency that plays.
    const auto hertz = sampleHoldRate (setting, false, 0.0);
    return juce::String (hertz, hertz < 1.0 ? 2 : 1) + " Hz";
}

juce::String percentText (double value)
{
    return juce::String (juce::roundToInt (value * 100.0)) + "%";
}

juce::String patchAmountText (double amount)
{
    const auto percent = juce::roundToInt (amount * 100.0);
    return (percent >= 0 ? "+" : "") + juce::String (percent) + "%";
}

double patchAmountFromText (const juce::String& text)
{
    const auto percent = text.retainCharacters ("-+0123456789.").getDoubleValue();
    if (std::isnan (percent))
        return 0.0;
    return juce::jlimit (-1.0, 1.0, percent / 100.0);
}

int loopLengthFromItemId (int itemId)
{
    switch (itemId)
    {
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
        return 2;
    default:
        return 8;
    }
}

int choiceIndexFromItemId (int itemId, int lastIndex)
{
    return juce::jlimit (0, lastIndex, itemId - 1);
}

int patchSourceFromItemId (int itemId)
{
    const auto source = std::min (itemId - 1, lastPatchSource);
    return source < 0 || isHeldOffPatchSource (source) ? 0 : source;
}

int patchDestinationFromItemId (int itemId)
{
    const auto destination = std::min (itemId - 1, lastPatchDestination);
    return destination < 0 || isHeldOffPatchDestination (destination) ? 0 : destination;
}

std::vector<std::pair<int, juce::String>> patchDestinationItems()
{
    const auto& choices = parameterRow (KVParam::patchDestination).choices;
    std::vector<std::pair<int, juce::String>> items;
    for (int destination = 0; destination < choices.size; ++destination)
    {
        // Master volume is reached only through the host or a stored state.
        if (isHeldOffPatchDestination (destination) || destination == (int)KVPatchDestination::masterVolume)
            continue;

        // The VCA decay is named after its knob.
        const auto text = destination == (int)KVPatchDestination::vcaDecay
                              ? juce::String ("DECAY / RING")
                              : juce::String (choices.texts[destination]).toUpperCase();
        items.emplace_back (destination + 1, text);
    }
    return items;
}
} // namespace KVModulationTexts
