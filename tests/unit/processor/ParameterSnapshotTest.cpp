// The snapshot's own accessors: clamping setters (NaN never stored), indexed accessors
// outside their arrays, derived step velocities, conversions and requests.

#include "engine/KVEngineSharedState.h"
#include "processor/KVQuorbelAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
// NaN must be replaced by the setter's default. Infinities clamp like any out-of-range value: with
// setFilterCutoff, inf gives 18000 and -inf gives 20.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// One row of the float table. set and get are std::function so that member-function pointers and
// lambdas for indexed setters fit the same row. expected is what get must return after set(input)
// on a fresh snapshot.
struct FloatSetterCase
{
    const char* name;
    std::function<void (KVParameterSnapshot&, float)> set;
    std::function<float (const KVParameterSnapshot&)> get;
    float input;
    float expected;
};

// Lets gtest name a failing parameter by setter and input, e.g. "setFilterCutoff (25000)", instead
// of printing the struct's raw bytes.
void PrintTo (const FloatSetterCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.input << ")";
}

// Integer counterpart of FloatSetterCase. The integer setters only clamp or snap, so there is no
// NaN row.
struct IntSetterCase
{
    const char* name;
    std::function<void (KVParameterSnapshot&, int)> set;
    std::function<int (const KVParameterSnapshot&)> get;
    int input;
    int expected;
};

void PrintTo (const IntSetterCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.input << ")";
}

using S = KVParameterSnapshot;

// A setter given a value outside the range stores the nearest end; given NaN, the default.
const FloatSetterCase floatSetterCases[] = {
    {"setFilterCutoff", &S::setFilterCutoff, &S::getFilterCutoff, 25000.0f, 18000.0f},
    {"setFilterCutoff", &S::setFilterCutoff, &S::getFilterCutoff, 5.0f, 20.0f},
    {"setFilterCutoff", &S::setFilterCutoff, &S::getFilterCutoff, nan, 7000.0f},
    {"setFilterCutoff", &S::setFilterCutoff, &S::getFilterCutoff, inf, 18000.0f},
    {"setFilterCutoff", &S::setFilterCutoff, &S::getFilterCutoff, -inf, 20.0f},
    {"setVco1Tune", &S::setVco1Tune, &S::getVco1Tune, -100.0f, -60.0f},
    {"setVco2Tune", &S::setVco2Tune, &S::getVco2Tune, nan, 7.0f},
    {"setVco1Main", &S::setVco1Main, &S::getVco1Main, nan, 0.58f},
    {"setVco2Sub2Level", &S::setVco2Sub2Level, &S::getVco2Sub2Level, 1.5f, 1.0f},
    {"setFilterDrive", &S::setFilterDrive, &S::getFilterDrive, 0.1f, 0.5f},
    {"setFilterDrive", &S::setFilterDrive, &S::getFilterDrive, nan, 1.55f},
    {"setVcfEgAmount", &S::setVcfEgAmount, &S::getVcfEgAmount, -3.0f, -1.0f},
    {"setVcfAttack", &S::setVcfAttack, &S::getVcfAttack, 0.0f, 0.00005f},
    {"setVcaAttack", &S::setVcaAttack, &S::getVcaAttack, nan, 0.0005f},
    {"setVcfDecay", &S::setVcfDecay, &S::getVcfDecay, 9.0f, 8.0f},
    {"setVcaDecay", &S::setVcaDecay, &S::getVcaDecay, nan, 0.24f},
    {"setVco1PitchEgDecay", &S::setVco1PitchEgDecay, &S::getVco1PitchEgDecay, 0.0f, 0.005f},
    {"setVco2PitchEgDecay", &S::setVco2PitchEgDecay, &S::getVco2PitchEgDecay, nan, 0.03f},
    {"setManualTempo", &S::setManualTempo, &S::getManualTempo, 1.0e9f, 3000.0f},
    {"setManualTempo", &S::setManualTempo, &S::getManualTempo, nan, 120.0f},
    {"setMasterVolume", &S::setMasterVolume, &S::getMasterVolume, nan, 1.0f},
    {"setVcaLpgBlend", &S::setVcaLpgBlend, &S::getVcaLpgBlend, -0.5f, 0.0f},
    {"setShRate", &S::setShRate, &S::getShRate, nan, 0.48f},
    {"setSh2Slew", &S::setSh2Slew, &S::getSh2Slew, nan, 0.18f},
    {"setTrigFlamTime", &S::setTrigFlamTime, &S::getTrigFlamTime, 1.0f, 3.0f},
    {"setTrigFlamTime", &S::setTrigFlamTime, &S::getTrigFlamTime, nan, 18.0f},
    {"setTrigFlamLevel", &S::setTrigFlamLevel, &S::getTrigFlamLevel, 0.0f, 0.1f},
    {"setTrigEchoFeedback", &S::setTrigEchoFeedback, &S::getTrigEchoFeedback, 1.0f, 0.9f},
    {"setTubeGain", &S::setTubeGain, &S::getTubeGain, nan, 0.0f},
    // Indexed setters fall back to the default of their own family member.
    {"setSeq1Step (2)", [] (S& s, float v) { s.setSeq1Step (2, v); }, [] (const S& s) { return s.getSeq1Step (2); },
     nan, -0.2f},
    {"setSeq1Step (0)", [] (S& s, float v) { s.setSeq1Step (0, v); }, [] (const S& s) { return s.getSeq1Step (0); },
     -7.0f, -1.0f},
    {"setSeq2Step (3)", [] (S& s, float v) { s.setSeq2Step (3, v); }, [] (const S& s) { return s.getSeq2Step (3); },
     nan, 0.5f},
    {"setPatchAmount (4)", [] (S& s, float v) { s.setPatchAmount (4, v); },
     [] (const S& s) { return s.getPatchAmount (4); }, nan, 0.0f},
    {"setLfoRate (1)", [] (S& s, float v) { s.setLfoRate (1, v); }, [] (const S& s) { return s.getLfoRate (1); }, nan,
     0.3f},
    {"setLfoRate (3)", [] (S& s, float v) { s.setLfoRate (3, v); }, [] (const S& s) { return s.getLfoRate (3); }, 2.0f,
     1.0f},
};

// Besides plain clamps (setVco1Wave 7 gives 2), some rows snap to other values. setShLoopLength
// stores 5 as 8 but keeps 2, setLfoMode stores 2 as 0, and setPatchSource maps 13 to 0 while 99
// clamps to 18 and 16 is kept.
const IntSetterCase intSetterCases[] = {
    {"setVco1Wave", &S::setVco1Wave, &S::getVco1Wave, 7, 2},
    {"setVco2Wave", &S::setVco2Wave, &S::getVco2Wave, -1, 0},
    {"setVco1Sub1Div", &S::setVco1Sub1Div, &S::getVco1Sub1Div, 0, 1},
    {"setVco1Sub2Div", &S::setVco1Sub2Div, &S::getVco1Sub2Div, 17, 16},
    {"setVco2Sub2Div", &S::setVco2Sub2Div, &S::getVco2Sub2Div, 5, 1},
    {"setScaleRoot", &S::setScaleRoot, &S::getScaleRoot, 12, 11},
    {"setQuantizeMode", &S::setQuantizeMode, &S::getQuantizeMode, 99, 7},
    {"setWarmthCharacter", &S::setWarmthCharacter, &S::getWarmthCharacter, 3, 2},
    {"setLpgMaterial", &S::setLpgMaterial, &S::getLpgMaterial, -4, 0},
    {"setSeqOctaveRange", &S::setSeqOctaveRange, &S::getSeqOctaveRange, 3, 2},
    {"setSeqPitchMod", &S::setSeqPitchMod, &S::getSeqPitchMod, 3, 2},
    {"setSeq1Length", &S::setSeq1Length, &S::getSeq1Length, 0, 1},
    {"setSeq2Length", &S::setSeq2Length, &S::getSeq2Length, 9, 8},
    {"setSeq1Direction", &S::setSeq1Direction, &S::getSeq1Direction, 4, 3},
    {"setSeq2Direction", &S::setSeq2Direction, &S::getSeq2Direction, -1, 0},
    {"setLfoMode", &S::setLfoMode, [] (const S& s) { return s.lfoMode.load(); }, 1, 1},
    {"setLfoMode", &S::setLfoMode, [] (const S& s) { return s.lfoMode.load(); }, 2, 0},
    {"setShLoopLength", &S::setShLoopLength, &S::getShLoopLength, 5, 8},
    {"setShLoopLength", &S::setShLoopLength, &S::getShLoopLength, 2, 2},
    {"setSh2LoopLength", &S::setSh2LoopLength, &S::getSh2LoopLength, 3, 3},
    {"setSh2LoopLength", &S::setSh2LoopLength, &S::getSh2LoopLength, 0, 8},
    {"setTrigRepeatRate", &S::setTrigRepeatRate, &S::getTrigRepeatRate, 4, 3},
    {"setTrigBurstCount", &S::setTrigBurstCount, &S::getTrigBurstCount, 1, 2},
    {"setTrigBurstRate", &S::setTrigBurstRate, &S::getTrigBurstRate, 9, 3},
    {"setTrigEchoTime", &S::setTrigEchoTime, &S::getTrigEchoTime, 5, 4},
    {"setSeqProbability (0)", [] (S& s, int v) { s.setSeqProbability (0, v); },
     [] (const S& s) { return s.getSeqProbability (0); }, 150, 100},
    {"setSeqRatchet (7)", [] (S& s, int v) { s.setSeqRatchet (7, v); }, [] (const S& s) { return s.getSeqRatchet (7); },
     0, 1},
    {"setRhythmDivision (5)", [] (S& s, int v) { s.setRhythmDivision (5, v); },
     [] (const S& s) { return s.getRhythmDivision (5); }, 20, 16},
    {"setLfoWave (2)", [] (S& s, int v) { s.setLfoWave (2, v); }, [] (const S& s) { return s.getLfoWave (2); }, 4, 3},
    // The cables name no LFO source (12..15) and no LFO-rate destination (20..23).
    {"setPatchSource (0)", [] (S& s, int v) { s.setPatchSource (0, v); },
     [] (const S& s) { return s.getPatchSource (0); }, 99, 18},
    {"setPatchSource (1)", [] (S& s, int v) { s.setPatchSource (1, v); },
     [] (const S& s) { return s.getPatchSource (1); }, 13, 0},
    {"setPatchSource (2)", [] (S& s, int v) { s.setPatchSource (2, v); },
     [] (const S& s) { return s.getPatchSource (2); }, 16, 16},
    {"setPatchDestination (0)", [] (S& s, int v) { s.setPatchDestination (0, v); },
     [] (const S& s) { return s.getPatchDestination (0); }, 22, 0},
    {"setPatchDestination (1)", [] (S& s, int v) { s.setPatchDestination (1, v); },
     [] (const S& s) { return s.getPatchDestination (1); }, 19, 19},
    {"setPatchDestination (2)", [] (S& s, int v) { s.setPatchDestination (2, v); },
     [] (const S& s) { return s.getPatchDestination (2); }, 41, 40},
};

// Empty fixtures that only bind each table's row type for TEST_P.
class FloatSetters : public ::testing::TestWithParam<FloatSetterCase>
{
};

class IntSetters : public ::testing::TestWithParam<IntSetterCase>
{
};
} // namespace

// Each row runs on a fresh snapshot, so no earlier row's value can leak in. EXPECT_FLOAT_EQ allows
// a few ULPs, so small values such as 0.00005 compare despite rounding.
TEST_P (FloatSetters, ClampToTheRangeAndStoreTheDefaultForNaN)
{
    const auto& c = GetParam();
    KVParameterSnapshot snapshot;
    c.set (snapshot, c.input);
    EXPECT_FLOAT_EQ (c.get (snapshot), c.expected);
}

// Rows are named Snapshot/FloatSetters.<test>/<index>; PrintTo adds the setter and input when a
// row fails.
INSTANTIATE_TEST_SUITE_P (Snapshot, FloatSetters, ::testing::ValuesIn (floatSetterCases));

TEST_P (IntSetters, ClampToTheRange)
{
    const auto& c = GetParam();
    KVParameterSnapshot snapshot;
    c.set (snapshot, c.input);
    EXPECT_EQ (c.get (snapshot), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Snapshot, IntSetters, ::testing::ValuesIn (intSetterCases));

// Getters with an index outside their array return a fixed value, not any element's default. For
// example, probability gives 100, ratchet 1, LFO rate 0.5 and patch source 0.
TEST (Snapshot, IndexedGettersOutsideTheirArraysAnswerFixedValues)
{
    KVParameterSnapshot s;
    EXPECT_EQ (s.getSeqProbability (9), 100);
    EXPECT_EQ (s.getSeqRatchet (-1), 1);
    EXPECT_EQ (s.getSeq2StepVelocity (8), 100);
    EXPECT_FLOAT_EQ (s.getLfoRate (4), 0.5f);
    EXPECT_EQ (s.getRhythmDivision (8), 1);
    EXPECT_FLOAT_EQ (s.getSeq1Step (8), 0.0f);
    EXPECT_FALSE (s.getSeqSlide (-1));
    EXPECT_EQ (s.getPatchSource (8), 0);
    EXPECT_EQ (s.getLfoWave (4), 0);
    EXPECT_EQ (s.getRhythmPulseCount (8), 0);
    EXPECT_EQ (s.getSeqPulseCount (2), 0);
}

// Indices 8 and -1 lie just outside the 8-element arrays, and 4 and -1 outside the 4-element LFO
// arrays. Every valid index is compared with a fresh snapshot, so a write that spills into a
// neighbour shows up.
TEST (Snapshot, IndexedSettersOutsideTheirArraysChangeNothing)
{
    KVParameterSnapshot s;
    s.setSeq1Step (8, 0.9f);
    s.setSeq2Step (-1, 0.9f);
    s.setSeq2StepVelocity (8, 1);
    s.setSeqProbability (8, 0);
    s.setRhythmDivision (-1, 16);
    s.setPatchSource (8, 3);
    s.setLfoRate (4, 0.0f);
    s.setLfoSync (-1, true);

    const KVParameterSnapshot untouched;
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (s.getSeq1Step (i), untouched.getSeq1Step (i));
        EXPECT_EQ (s.getSeq2Step (i), untouched.getSeq2Step (i));
        EXPECT_EQ (s.getSeq2StepVelocity (i), untouched.getSeq2StepVelocity (i));
        EXPECT_EQ (s.getSeqProbability (i), untouched.getSeqProbability (i));
        EXPECT_EQ (s.getRhythmDivision (i), untouched.getRhythmDivision (i));
        EXPECT_EQ (s.getPatchSource (i), untouched.getPatchSource (i));
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (s.getLfoRate (i), untouched.getLfoRate (i));
        EXPECT_EQ (s.getLfoSync (i), untouched.getLfoSync (i));
    }
}

// A fresh snapshot's seq2 step velocities, derived from its default step values, must be exactly
// these eight numbers. The failure message counts steps from 1.
TEST (Snapshot, ConstructionDerivesTheStepVelocitiesRoundingAfterAddingOne)
{
    KVParameterSnapshot s;
    const int expected[] = {64, 48, 83, 96, 55, 77, 39, 70};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (s.getSeq2StepVelocity (i), expected[i]) << "step " << i + 1;
}

TEST (Snapshot, StepValueAndVelocityConvertBothWays)
{
    const struct
    {
        float value;
        int velocity;
    } fromValue[] = {{-1.0f, 1}, {0.0f, 64}, {1.0f, 127}, {-0.5f, 33}, {0.5f, 95}, {3.0f, 127}};

    for (const auto& c : fromValue)
    {
        KVParameterSnapshot s;
        s.setSeq2Step (5, c.value);
        EXPECT_EQ (s.getSeq2StepVelocity (5), c.velocity) << "value " << c.value;
        EXPECT_FLOAT_EQ (s.getSeq2Step (5), juce::jlimit (-1.0f, 1.0f, c.value));
    }

    const struct
    {
        int velocity;
        int stored;
        float value;
    } fromVelocity[] = {{1, 1, -1.0f},    {64, 64, 0.0f}, {100, 100, 0.5714285f},
                        {127, 127, 1.0f}, {0, 1, -1.0f},  {300, 127, 1.0f}};

    for (const auto& c : fromVelocity)
    {
        KVParameterSnapshot s;
        s.setSeq2StepVelocity (2, c.velocity);
        EXPECT_EQ (s.getSeq2StepVelocity (2), c.stored) << "velocity " << c.velocity;
        EXPECT_NEAR (s.getSeq2Step (2), c.value, 1.0e-6f) << "velocity " << c.velocity;
    }
}

TEST (Snapshot, LegacyPitchEgDecayIndicesBecomeSeconds)
{
    const struct
    {
        int index;
        // Indices at or below 1 give 0.018 s, index 2 gives 0.0300178 s, and 16 or more give 1.218
        // s, so out-of-range indices clamp at both ends.
        float seconds;
    } cases[] = {{0, 0.018f}, {1, 0.018f}, {2, 0.0300178f}, {16, 1.218f}, {40, 1.218f}, {-5, 0.018f}};

    for (const auto& c : cases)
        EXPECT_NEAR (KVParameterSnapshot::legacyPitchEgDecaySeconds (c.index), c.seconds, 1.0e-6f) << c.index;
}

// Indices 0..3 map to 8, 4, 3 and 2 steps and back. An out-of-range index clamps (-3 gives 8, 7
// gives 2), and a step count with no choice, 5, maps to index 0.
TEST (Snapshot, LoopLengthsConvertBetweenStepsAndChoiceIndex)
{
    const int stepsForIndex[] = {8, 4, 3, 2};
    for (int index = 0; index < 4; ++index)
    {
        EXPECT_EQ (KVParameterSnapshot::loopLengthFromChoiceIndex (index), stepsForIndex[index]);
        EXPECT_EQ (KVParameterSnapshot::loopLengthToChoiceIndex (stepsForIndex[index]), index);
    }

    EXPECT_EQ (KVParameterSnapshot::loopLengthFromChoiceIndex (-3), 8);
    EXPECT_EQ (KVParameterSnapshot::loopLengthFromChoiceIndex (7), 2);
    EXPECT_EQ (KVParameterSnapshot::loopLengthToChoiceIndex (5), 0);
}

// setDawSync(true) while sync is already on still clears syncEstablished, resets expectedPpq to -1
// and raises a sequencer restart. It never writes the processor's dawSync parameter, which stays
// true after setDawSync(false).
TEST (Snapshot, SetDawSyncForgetsTheHostPositionAndRestartsEvenWhenUnchanged)
{
    KVQuorbelAudioProcessor processor;
    ASSERT_TRUE (processor.getSnapshot().getDawSync());
    processor.getSnapshot().syncEstablished = true;
    processor.getSnapshot().expectedPpq = 12.5;

    processor.getSnapshot().setDawSync (true);

    EXPECT_TRUE (processor.getSnapshot().getDawSync());
    EXPECT_FALSE (processor.getSnapshot().syncEstablished.load());
    EXPECT_EQ (processor.getSnapshot().expectedPpq.load(), -1.0);
    EXPECT_TRUE (processor.getSnapshot().sequencerRestartRequest.exchange (false));

    processor.getSnapshot().setDawSync (false);
    EXPECT_FALSE (processor.getSnapshot().getDawSync());
    EXPECT_TRUE (processor.parameterFor<KVParam::dawSync>()->get()) << "the parameter is the caller's to set";
}

// Requests are atomic flags. Raising one twice leaves a single true flag, and exchange(false)
// consumes it. requestSeq2Advance raises only index 1.
TEST (Snapshot, RequestsActOnceHoweverOftenTheyAreRaised)
{
    KVParameterSnapshot s;
    s.requestSequencerRestart();
    s.requestSequencerRestart();
    s.requestSeq2Advance();

    EXPECT_TRUE (s.sequencerRestartRequest.exchange (false));
    EXPECT_FALSE (s.sequencerRestartRequest.exchange (false));
    EXPECT_FALSE (s.seqAdvanceRequest[0].exchange (false));
    EXPECT_TRUE (s.seqAdvanceRequest[1].exchange (false));
}

namespace
{
// The requests of the snapshot's two sample-and-hold sources.
struct LinkedSampleHolds
{
    explicit LinkedSampleHolds (KVParameterSnapshot& s)
        : snapshot (s)
    {
    }

    KVParameterSnapshot& snapshot;
    // Returns references, so a test can both clear a flag and read it through the same accessor.
    std::atomic<bool>& capture (int source) { return snapshot.sampleHold[source].captureRequest; }
    std::atomic<bool>& restart (int source) { return snapshot.sampleHold[source].restartRequest; }
};
} // namespace

// For each source, all four on/off transitions are tried. The capture flag is cleared between the
// two calls, so only the second call counts. Only off to on raises it, and the other source's flag
// stays untouched.
TEST (Snapshot, LoopSwitchRaisesCaptureOnlyWhenTurningOn)
{
    const struct
    {
        bool before, after, raises;
    } cases[] = {{false, true, true}, {true, true, false}, {true, false, false}, {false, false, false}};

    for (int source = 0; source < 2; ++source)
    {
        for (const auto& c : cases)
        {
            KVParameterSnapshot s;
            LinkedSampleHolds holds (s);
            const auto setLoop = [&] (bool on) { source == 0 ? s.setShLoop (on) : s.setSh2Loop (on); };

            setLoop (c.before);
            holds.capture (source) = false;
            setLoop (c.after);

            EXPECT_EQ (holds.capture (source).load(), c.raises)
                << "source " << source << ": " << c.before << " -> " << c.after;
            EXPECT_FALSE (holds.capture (1 - source).load());
            EXPECT_EQ (source == 0 ? s.getShLoop() : s.getSh2Loop(), c.after);
        }
    }
}

// Restart is raised only when the stored length changes. 8 is the default, so setting 8 raises
// nothing, 3 raises it, 3 again does not, and 6 raises it because it is stored as 8.
TEST (Snapshot, LoopLengthChangeRaisesRestart)
{
    for (int source = 0; source < 2; ++source)
    {
        KVParameterSnapshot s;
        LinkedSampleHolds holds (s);
        const auto setLength = [&] (int steps)
        { source == 0 ? s.setShLoopLength (steps) : s.setSh2LoopLength (steps); };

        setLength (8);
        EXPECT_FALSE (holds.restart (source).load()) << "8 is the length already";

        setLength (3);
        EXPECT_TRUE (holds.restart (source).exchange (false));

        setLength (3);
        EXPECT_FALSE (holds.restart (source).load());

        setLength (6); // stored as 8, a change
        EXPECT_TRUE (holds.restart (source).exchange (false));
        EXPECT_FALSE (holds.restart (1 - source).load());
    }
}

// Display values start at 0. The getter clamps 1.7 to 1.0 and returns -0.25 unchanged.
TEST (Snapshot, SampleHoldDisplayValuesAreClampedAndStartAtZero)
{
    KVParameterSnapshot s;
    EXPECT_EQ (s.getShDisplayValue(), 0.0f);

    s.sampleHold[0].displayValue = 1.7f;
    s.sampleHold[1].displayValue = -0.25f;
    EXPECT_EQ (s.getShDisplayValue(), 1.0f);
    EXPECT_EQ (s.getSh2DisplayValue(), -0.25f);
}
