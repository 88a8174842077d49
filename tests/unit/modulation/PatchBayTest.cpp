/*
 * Tests the patch bay in two stages: buildPatchSources turns raw engine inputs into one clamped
 * value per KVPatchSource, then evaluatePatchBay adds each cable's source times its clamped amount
 * into destination sums, each limited to -1..1. The helpers build cables from short lists and
 * chain both stages. Other tests cover indices out of range, the held-off LFO sources and rate
 * destinations, the per-step pitch and velocity sums, and the source and destination names.
 */
#include "engine/KVPatchBay.h"
#include "processor/KVParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using S = KVPatchSource;
using D = KVPatchDestination;

// One cable as written in a test row. makeCables stores its fields as ints and a float.
struct Cable
{
    S source;
    D destination;
    float amount;
};

// Fills cable slots in list order from slot 0. Slots after the last listed cable keep their
// default KVPatchCables contents.
KVPatchCables makeCables (std::initializer_list<Cable> cables)
{
    KVPatchCables c;
    size_t i = 0;
    for (const auto& cable : cables)
    {
        c.source[i] = (int)cable.source;
        c.destination[i] = (int)cable.destination;
        c.amount[i] = cable.amount;
        ++i;
    }
    return c;
}

// Always builds the sources from the given inputs first, as the engine would, then evaluates into
// a fresh result.
KVPatchDestinationValues evaluate (const KVPatchSourceInputs& in, const KVPatchCables& cables)
{
    KVPatchDestinationValues out;
    evaluatePatchBay (out, buildPatchSources (in), cables);
    return out;
}

// Every input sits inside its range, so sources pass through unchanged, except velocity at 0.8 ×
// 0.5 = 0.4 and keytrack, where note 72 gives (72 − 60) / 24 = 0.5.
KVPatchSourceInputs activeInputs()
{
    KVPatchSourceInputs in;
    in.seqPitchValue = -0.35f;
    in.noteVelocity = 0.8f;
    in.stepVelocity = 0.5f;
    in.vcfEnvelope = 0.25f;
    in.vcaEnvelope = 1.0f;
    in.vco1PitchEnvelope = 0.75f;
    in.vco2PitchEnvelope = 0.125f;
    in.lastVco1Sample = -0.5f;
    in.lastVco2Sample = 0.375f;
    in.lastNoiseSample = 0.0625f;
    in.gateActive = true;
    in.lastNote = 72;
    in.modWheel = 0.6f;
    in.sampleHold1 = -0.9f;
    in.sampleHold2 = 0.3f;
    return in;
}
} // namespace

TEST (PatchBaySources, EachSourceReadsItsValueClamped)
{
    const auto s = buildPatchSources (activeInputs());
    EXPECT_EQ (s[S::pitchSeq], -0.35f);
    EXPECT_EQ (s[S::velocity], 0.8f * 0.5f);
    EXPECT_EQ (s[S::vcfEnvelope], 0.25f);
    EXPECT_EQ (s[S::vcaEnvelope], 1.0f);
    EXPECT_EQ (s[S::vco1PitchEnvelope], 0.75f);
    EXPECT_EQ (s[S::vco2PitchEnvelope], 0.125f);
    EXPECT_EQ (s[S::vco1Audio], -0.5f);
    EXPECT_EQ (s[S::vco2Audio], 0.375f);
    EXPECT_EQ (s[S::noise], 0.0625f);
    EXPECT_EQ (s[S::gate], 1.0f);
    EXPECT_EQ (s[S::keytrack], 0.5f);
    EXPECT_EQ (s[S::modWheel], 0.6f);
    EXPECT_EQ (s[S::sampleHold1], -0.9f);
    EXPECT_EQ (s[S::sampleHold2], 0.3f);

    // Fields left unset keep their defaults. NaN becomes 0, −infinity becomes −1, and values above
    // range stop at 1.
    KVPatchSourceInputs wild;
    wild.seqPitchValue = 3.0f;
    wild.noteVelocity = 2.0f;
    wild.vcfEnvelope = -1.0f;
    wild.vcaEnvelope = std::nanf ("");
    wild.lastVco1Sample = -HUGE_VALF;
    wild.lastNote = 127;
    wild.modWheel = 9.0f;
    wild.sampleHold2 = std::nanf ("");
    const auto w = buildPatchSources (wild);
    EXPECT_EQ (w[S::pitchSeq], 1.0f);
    EXPECT_EQ (w[S::velocity], 1.0f);
    EXPECT_EQ (w[S::vcfEnvelope], 0.0f);
    EXPECT_EQ (w[S::vcaEnvelope], 0.0f);
    EXPECT_EQ (w[S::vco1Audio], -1.0f);
    EXPECT_EQ (w[S::keytrack], 1.0f);
    EXPECT_EQ (w[S::modWheel], 1.0f);
    EXPECT_EQ (w[S::sampleHold2], 0.0f);
    // gateActive is never set on wild, so the gate source is 0.
    EXPECT_EQ (w[S::gate], 0.0f);
}

// Keytrack is (note − 60) / 24, clamped to ±1: note 66 gives 6/24 = 0.25, and note 0 would give
// −2.5, which clamps to −1.
TEST (PatchBaySources, KeytrackSpansTwoOctavesEachSide)
{
    struct Row
    {
        int note;
        float value;
    };
    for (const auto& row :
         {Row{60, 0.0f}, Row{84, 1.0f}, Row{36, -1.0f}, Row{0, -1.0f}, Row{127, 1.0f}, Row{66, 0.25f}})
    {
        KVPatchSourceInputs in;
        in.lastNote = row.note;
        EXPECT_EQ (buildPatchSources (in)[S::keytrack], row.value) << "note " << row.note;
    }
}

// Every row also requires all other destinations to stay at zero.
TEST (PatchBayEvaluate, CablesSumBeforeTheLimit)
{
    struct Row
    {
        std::string name;
        KVPatchCables cables;
        D destination;
        float expected;
    };
    // In "limit after the sum", the total 1 + 1 − 1 = 1. Clamping the running sum would give 1,
    // then 1, then 0. For the clamped amount, 3 becomes 1 and vcfEnvelope 0.25 gives 0.25.
    const std::vector<Row> rows{
        {"two gates on cutoff", makeCables ({{S::gate, D::filterCutoff, 1}, {S::gate, D::filterCutoff, 1}}),
         D::filterCutoff, 1.0f},
        {"opposite cables cancel", makeCables ({{S::gate, D::tubeGain, 0.7f}, {S::vcaEnvelope, D::tubeGain, -0.7f}}),
         D::tubeGain, 0.0f},
        {"limit after the sum, not per cable",
         makeCables ({{S::gate, D::vco1Pitch, 1}, {S::gate, D::vco1Pitch, 1}, {S::gate, D::vco1Pitch, -1}}),
         D::vco1Pitch, 1.0f},
        {"negative limit", makeCables ({{S::gate, D::vcaDecay, -1}, {S::vcaEnvelope, D::vcaDecay, -1}}), D::vcaDecay,
         -1.0f},
        {"amount clamped to one", makeCables ({{S::vcfEnvelope, D::noiseLevel, 3.0f}}), D::noiseLevel, 0.25f},
        {"amount clamped to minus one", makeCables ({{S::vcfEnvelope, D::noiseLevel, -7.0f}}), D::noiseLevel, -0.25f},
        {"amount not a number adds nothing", makeCables ({{S::gate, D::noiseLevel, std::nanf ("")}}), D::noiseLevel,
         0.0f},
        {"scaled bipolar source", makeCables ({{S::vco1Audio, D::fmAmount, 0.5f}}), D::fmAmount, -0.25f},
        {"envelope silences master volume", makeCables ({{S::vcaEnvelope, D::masterVolume, -1.0f}}), D::masterVolume,
         -1.0f},
        {"half gate reaches hard sync", makeCables ({{S::gate, D::hardSync, 0.5f}}), D::hardSync, 0.5f},
        {"flam time", makeCables ({{S::modWheel, D::flamTime, 0.5f}}), D::flamTime, 0.3f},
        {"velocity step", makeCables ({{S::keytrack, (D)34, 1.0f}}), (D)34, 0.5f},
    };
    for (const auto& row : rows)
    {
        const auto out = evaluate (activeInputs(), row.cables);
        EXPECT_FLOAT_EQ (out[row.destination], row.expected) << row.name;
        // Scans every destination index through sum(d), so a cable routed to the wrong slot shows
        // up.
        for (int d = 1; d <= numPatchDestinations; ++d)
        {
            if (d != (int)row.destination)
            {
                EXPECT_EQ (out.sum (d), 0.0f) << row.name << ": destination " << d;
            }
        }
    }
}

// Evaluating the same 0.4 cable twice must still give 0.4, not 0.8, and an empty cable set must
// clear the sum back to 0.
TEST (PatchBayEvaluate, SumsStartFromScratchEveryEvaluation)
{
    KVPatchDestinationValues out;
    evaluatePatchBay (out, buildPatchSources (activeInputs()), makeCables ({{S::gate, D::vco2Pitch, 0.4f}}));
    evaluatePatchBay (out, buildPatchSources (activeInputs()), makeCables ({{S::gate, D::vco2Pitch, 0.4f}}));
    EXPECT_FLOAT_EQ (out[D::vco2Pitch], 0.4f);
    evaluatePatchBay (out, buildPatchSources (activeInputs()), KVPatchCables{});
    EXPECT_EQ (out[D::vco2Pitch], 0.0f);
}

TEST (PatchBayEvaluate, OutOfRangeIndicesMapAsStated)
{
    KVPatchCables cables;
    // Slots 0 and 6–7 use source 0, slot 1 a negative source, slot 2 source 99. Slots 3–5 send the
    // gate to destinations 0, −9 and 77.
    cables.source = {0, -4, 99, (int)S::gate, (int)S::gate, (int)S::gate, 0, 0};
    cables.destination = {(int)D::vco1Pitch, (int)D::vco1Pitch, (int)D::vco2Pitch, 0, -9, 77, 0, 0};
    cables.amount = {1, 1, 1, 1, 1, 0.25f, 0, 0};
    const auto out = evaluate (activeInputs(), cables);
    EXPECT_EQ (out[D::vco1Pitch], 0.0f);       // sources 0 and below give nothing
    EXPECT_FLOAT_EQ (out[D::vco2Pitch], 0.3f); // a source above 18 acts as 18
    EXPECT_FLOAT_EQ (out[D::flamTime], 0.25f); // a destination above 40 acts as 40
    // Stops before numPatchDestinations, so the top destination, where the clamped 77 cable lands,
    // is skipped.
    for (int d = 1; d < numPatchDestinations; ++d)
    {
        if (d != (int)D::vco2Pitch)
        {
            EXPECT_EQ (out.sum (d), 0.0f) << d;
        }
    }
    EXPECT_EQ (out.sum (0), 0.0f);
}

// A held-off LFO source adds nothing even at amount 1, and a cable to an LFO-rate destination
// changes no other destination.
TEST (PatchBayEvaluate, LfoRowsAreHeldOff)
{
    // Every LFO source gives 0, and the LFO-rate destinations act on nothing else.
    for (int lfo = 12; lfo <= 15; ++lfo)
    {
        EXPECT_TRUE (isHeldOffPatchSource (lfo));
        KVPatchCables cables;
        cables.source[0] = lfo;
        cables.destination[0] = (int)D::filterCutoff;
        cables.amount[0] = 1.0f;
        EXPECT_EQ (evaluate (activeInputs(), cables)[D::filterCutoff], 0.0f) << "source " << lfo;
    }
    for (int rate = 20; rate <= 23; ++rate)
    {
        EXPECT_TRUE (isHeldOffPatchDestination (rate));
        KVPatchCables cables;
        cables.source[0] = (int)S::gate;
        cables.destination[0] = rate;
        cables.amount[0] = 1.0f;
        const auto out = evaluate (activeInputs(), cables);
        for (int d = 1; d <= numPatchDestinations; ++d)
        {
            if (d != rate)
            {
                EXPECT_EQ (out.sum (d), 0.0f) << "rate destination " << rate << " leaks into " << d;
            }
        }
    }
    EXPECT_FALSE (isHeldOffPatchSource (11));
    EXPECT_FALSE (isHeldOffPatchSource (16));
    EXPECT_FALSE (isHeldOffPatchDestination (19));
    EXPECT_FALSE (isHeldOffPatchDestination (24));
}

TEST (PatchBayEvaluate, StepDestinationsAreReadAtTheCurrentStep)
{
    // One cable goes to the third pitch step and one to the eighth velocity step.
    KVPatchCables cables =
        makeCables ({{S::gate, (D)((int)D::pitchStep1 + 2), 0.5f}, {S::gate, (D)((int)D::velocityStep1 + 7), -0.25f}});
    const auto out = evaluate (activeInputs(), cables);
    for (int step = 0; step < 8; ++step)
    {
        EXPECT_EQ (out.pitchStepSum (step), step == 2 ? 0.5f : 0.0f) << step;
        EXPECT_EQ (out.velocityStepSum (step), step == 7 ? -0.25f : 0.0f) << step;
    }
    // A negative step reads 0. Step 12 reads the eighth step's −0.25, so steps above 7 act as step
    // 7.
    EXPECT_EQ (out.pitchStepSum (-3), 0.0f);
    EXPECT_EQ (out.velocityStepSum (12), -0.25f);
}

TEST (PatchBayNames, NumberingMatchesTheCableParametersTexts)
{
    namespace T = KVChoiceTexts;
    // Each name table has one entry more than its count, because index 0 is "Off".
    EXPECT_EQ (std::size (T::patchSource), (size_t)numPatchSources + 1);
    EXPECT_EQ (std::size (T::patchDestination), (size_t)numPatchDestinations + 1);
    EXPECT_STREQ (T::patchSource[(size_t)S::off], "Off");
    EXPECT_STREQ (T::patchSource[(size_t)S::vco1PitchEnvelope], "VCO1 Pitch EG");
    EXPECT_STREQ (T::patchSource[(size_t)S::gate], "Gate");
    EXPECT_STREQ (T::patchSource[(size_t)S::keytrack], "Keytrack");
    EXPECT_STREQ (T::patchSource[(size_t)S::lfo2], "LFO 2");
    EXPECT_STREQ (T::patchSource[(size_t)S::modWheel], "Mod Wheel");
    EXPECT_STREQ (T::patchSource[(size_t)S::sampleHold2], "S&H 2");
    EXPECT_STREQ (T::patchDestination[(size_t)D::fmAmount], "VCO1 -> VCO2 FM");
    EXPECT_STREQ (T::patchDestination[(size_t)D::vcaDecay], "VCA Decay");
    EXPECT_STREQ (T::patchDestination[(size_t)D::hardSync], "Hard Sync");
    EXPECT_STREQ (T::patchDestination[(size_t)D::lfo4Rate], "LFO 4 Rate");
    EXPECT_STREQ (T::patchDestination[(size_t)D::pitchStep1], "Pitch Step 1");
    EXPECT_STREQ (T::patchDestination[(size_t)D::pitchStep8], "Pitch Step 8");
    EXPECT_STREQ (T::patchDestination[(size_t)D::velocityStep1], "Velocity Step 1");
    EXPECT_STREQ (T::patchDestination[(size_t)D::velocityStep8], "Velocity Step 8");
    EXPECT_STREQ (T::patchDestination[(size_t)D::flamTime], "Flam Time");
    // The held-off indices 12–15 and 20–23 must be the LFO entries in both tables.
    for (int source = 12; source <= 15; ++source)
        EXPECT_TRUE (std::string (T::patchSource[source]).rfind ("LFO", 0) == 0) << source;
    for (int destination = 20; destination <= 23; ++destination)
        EXPECT_TRUE (std::string (T::patchDestination[destination]).rfind ("LFO", 0) == 0) << destination;
}
