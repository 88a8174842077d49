/*
 * Table-checks the text each knob form shows for a value, the parsing of typed text that carries
 * units, and the pitch-EG decay knob's mapping between knob position and seconds. Every text form
 * goes through one std::function column, so plain functions and the synced-rate wrapper share a
 * single table. The pitch-EG decay rows tie the parts together: position 0.2990520 shows as 30 ms,
 * and the knob-scale test checks that same number as the position for 0.03 s.
 */
#include "editor/KVKnobScales.h"
#include "editor/KVValueTexts.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// form only names the row in failure output. text takes any callable that maps a value to its
// shown string.
struct TextCase
{
    const char* form;
    std::function<juce::String (double)> text;
    double value;
    const char* shown;
};
} // namespace

TEST (ValueTexts, EachKnobFormShowsItsValueAsDesigned)
{
    using namespace KVValueTexts;
    // Binds the synced flag so that sampleHoldRate fits the table's one-argument text column.
    const auto rate = [] (bool synced) { return [synced] (double v) { return sampleHoldRate (v, synced); }; };

    // Frequency switches to kHz at 1000, with two decimals below 10 kHz and one above. Times show
    // 5.0 ms, 180 ms, then 1.25 s as the value grows. Blend reads VCA at 0.005 and plain LPG at
    // 0.995. Patch amount signs zero (+0%), while signedPercent does not (0%).
    const TextCase cases[] = {
        {"percent", percent, 0.58, "58%"},
        {"percent", percent, 0.0, "0%"},
        {"two decimals", twoDecimals, 0.72, "0.72"},
        {"two decimals", twoDecimals, 0.5, "0.50"},
        {"drive", drive, 1.55, "1.55x"},
        {"signed percent", signedPercent, 0.35, "+35%"},
        {"signed percent", signedPercent, 0.0, "0%"},
        {"signed percent", signedPercent, -0.2, "-20%"},
        {"frequency", frequency, 440.0, "440 Hz"},
        {"frequency", frequency, 999.0, "999 Hz"},
        {"frequency", frequency, 1000.0, "1.00 kHz"},
        {"frequency", frequency, 9500.0, "9.50 kHz"},
        {"frequency", frequency, 10000.0, "10.0 kHz"},
        {"frequency", frequency, 18000.0, "18.0 kHz"},
        {"decay", decayTime, 0.005, "5.0 ms"},
        {"decay", decayTime, 0.18, "180 ms"},
        {"decay", decayTime, 1.25, "1.25 s"},
        {"pitch EG decay", pitchEgDecay, 0.0, "5.0 ms"},
        {"pitch EG decay", pitchEgDecay, 0.2990520, "30 ms"},
        {"pitch EG decay", pitchEgDecay, 0.5, "100 ms"},
        {"pitch EG decay", pitchEgDecay, 1.0, "2.00 s"},
        {"attack", attackTime, 0.0005, "0.50 ms"},
        {"attack", attackTime, 0.015, "15.0 ms"},
        {"attack", attackTime, 2.5, "2.50 s"},
        {"blend", blend, 0.005, "VCA"},
        {"blend", blend, 0.006, "1% LPG"},
        {"blend", blend, 0.5, "50% LPG"},
        {"blend", blend, 0.995, "LPG"},
        {"on/off", onOff, 1.0, "ON"},
        {"on/off", onOff, 0.0, "OFF"},
        {"pitch step", pitchStep, 7.0 / 60.0, "+7 st"},
        {"pitch step", pitchStep, 0.12, "+7 st"},
        {"pitch step", pitchStep, 0.0, "0 st"},
        {"pitch step", pitchStep, -0.2, "-12 st"},
        {"pitch step", pitchStep, 1.0, "+60 st"},
        {"velocity step", velocityStep, 100.0, "100"},
        {"patch amount", patchAmount, 0.0, "+0%"},
        {"patch amount", patchAmount, 0.42, "+42%"},
        {"patch amount", patchAmount, -0.3, "-30%"},
        {"S&H rate, synced", rate (true), 0.48, "1/2"},
        {"S&H rate, synced", rate (true), 0.64, "1/4T"},
        {"S&H rate, free", rate (false), 0.0, "0.02 Hz"},
        {"S&H rate, free", rate (false), 0.48, "0.55 Hz"},
        {"S&H rate, free", rate (false), 1.0, "20.0 Hz"},
    };

    for (const auto& row : cases)
        EXPECT_EQ (row.text (row.value), row.shown) << row.form << " of " << row.value;
}

// A k suffix multiplies by 1000 and surrounding spaces are trimmed. ms divides by 1000, and bare
// numbers are taken as seconds. Patch amount reads percent, clamps 300 to 1.0, and turns
// unreadable text into 0.
TEST (ValueTexts, TypedTextWithUnitsIsReadInTheKnobsUnits)
{
    using namespace KVValueTexts;
    EXPECT_DOUBLE_EQ (frequencyFromText ("2.5k"), 2500.0);
    EXPECT_DOUBLE_EQ (frequencyFromText (" 2.5 kHz "), 2500.0);
    EXPECT_DOUBLE_EQ (frequencyFromText ("800 Hz"), 800.0);
    EXPECT_DOUBLE_EQ (secondsFromText ("15 ms"), 0.015);
    EXPECT_DOUBLE_EQ (secondsFromText ("1.2"), 1.2);
    EXPECT_DOUBLE_EQ (secondsFromText ("1.2 s"), 1.2);
    EXPECT_DOUBLE_EQ (patchAmountFromText ("-25%"), -0.25);
    EXPECT_DOUBLE_EQ (patchAmountFromText ("300"), 1.0);
    EXPECT_DOUBLE_EQ (patchAmountFromText ("abc"), 0.0);
}

// The three points fit seconds = 0.005 × 400^position. Position 0.5 gives 0.005 × 20 = 0.1, and
// 0.03 s gives ln 6 / ln 400 ≈ 0.2990520.
TEST (KnobScales, ThePitchEgDecayKnobRunsFromFiveMillisecondsToTwoSeconds)
{
    using namespace KVKnobScales;
    for (const auto& [position, seconds] : {std::pair{0.0, 0.005}, std::pair{0.5, 0.1}, std::pair{1.0, 2.0}})
    {
        EXPECT_NEAR (secondsFromKnobPosition (position), seconds, 1e-12);
        EXPECT_NEAR (knobPositionFromSeconds (seconds), position, 1e-12);
    }
    EXPECT_NEAR (knobPositionFromSeconds (0.03), 0.2990520, 1e-7);
    // Inputs outside the range clamp to the ends in both directions, so 1 ms gives position 0 and
    // position -1 gives 5 ms.
    EXPECT_EQ (knobPositionFromSeconds (0.001), 0.0);
    EXPECT_EQ (knobPositionFromSeconds (5.0), 1.0);
    EXPECT_EQ (secondsFromKnobPosition (-1.0), 0.005);
}
