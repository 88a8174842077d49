#include "editor/KVModulationTexts.h"

#include "engine/KVSampleHold.h"

#include <cmath>

namespace KVModulationTexts
{
namespace
{
// In the order of syncDivisionBeats.
constexpr const char* syncDivisionNames[] = {"4 BAR", "2 BAR", "1 BAR", "3/4",  "1/2",   "1/4",
                                             "1/4T",  "1/8",   "1/8T",  "1/16", "1/16T", "1/32"};
static_assert (std::size (syncDivisionNames) == syncDivisionBeats.size());

constexpr int lastPatchSource = 18;
constexpr int lastPatchDestination = 40;

bool isHeldOffSource (int source)
{
    return source >= 12 && source <= 15; // the LFO sources
}

bool isHeldOffDestination (int destination)
{
    return destination >= 20 && destination <= 23; // the LFO rates
}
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
    return source < 0 || isHeldOffSource (source) ? 0 : source;
}

int patchDestinationFromItemId (int itemId)
{
    const auto destination = std::min (itemId - 1, lastPatchDestination);
    return destination < 0 || isHeldOffDestination (destination) ? 0 : destination;
}

std::vector<std::pair<int, juce::String>> patchDestinationItems()
{
    std::vector<std::pair<int, juce::String>> items;
    for (const auto& [id, text] : patchDestinationFixedItems)
        items.emplace_back (id, text);
    for (int step = 0; step < 8; ++step)
        items.emplace_back (firstPitchStepDestinationId + step, "PITCH STEP " + juce::String (step + 1));
    for (int step = 0; step < 8; ++step)
        items.emplace_back (firstVelocityStepDestinationId + step, "VELOCITY STEP " + juce::String (step + 1));
    items.emplace_back (flamTimeDestinationId, "FLAM TIME");
    return items;
}
} // namespace KVModulationTexts
