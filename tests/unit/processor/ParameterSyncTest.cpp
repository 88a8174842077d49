// Values travelling between the parameter objects and the snapshot: the pull with its
// repair and hold-off rules, the silent push, and host-visible edits by id.

#include "engine/KVEngineSharedState.h"
#include "processor/KVQuorbelAudioProcessor.h"
#include "support/ParameterFixture.h"
#include "support/ParameterGestureRecorder.h"

#include <gtest/gtest.h>

namespace
{
// Sets a parameter as the host would, in plain units.
void hostSets (juce::RangedAudioParameter* parameter, float plainValue)
{
    // Converts to normalised and goes through setValueNotifyingHost, the path a host edit takes;
    // the snapshot sees the value only after the next pullParameterSnapshot.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void hostSets (KVQuorbelAudioProcessor& processor, const char* id, float plainValue)
{
    hostSets (processor.parameterMap.at (id), plainValue);
}

// A legal value away from the default, different from its neighbours' values, for every
// parameter of the fixture, so a value that reaches the wrong member shows.
float distinctValueFor (const ExpectedParameter& e)
{
    // 37 and 101 share no factor, so host indices 0 to 100 get distinct fractions between 0.05 and
    // about 0.94. Host index 3 gives 111 % 101 = 10, which is about 0.139.
    const float fraction = 0.05f + 0.9f * static_cast<float> ((e.hostIndex * 37) % 101) / 101.0f;

    if (e.kind == "Bool")
        return e.defaultValue > 0.5f ? 0.0f : 1.0f;

    if (e.kind == "Choice")
    {
        const int size = e.choices.size();
        // For host index 2 and four choices, 15 % 4 gives 3. If 3 is the default, the index moves
        // on to 0.
        int index = (e.hostIndex * 7 + 1) % size;
        if (index == static_cast<int> (e.defaultValue))
            index = (index + 1) % size;
        return static_cast<float> (index);
    }

    if (e.kind == "Int")
    {
        // Rounded into the range. If that equals the default it steps up by one, or down by one
        // when already at the maximum.
        auto value = std::round (e.minimum + fraction * (e.maximum - e.minimum));
        if (value == e.defaultValue)
            value = value < e.maximum ? value + 1.0f : value - 1.0f;
        return value;
    }

    // Floats are snapped onto the range's legal grid, so stepped ranges round-trip exactly.
    return e.range().snapToLegalValue (e.minimum + fraction * (e.maximum - e.minimum));
}

class ParameterSync : public ::testing::Test
{
protected:
    KVQuorbelAudioProcessor processor;

    // Declared after processor, so member initialisation already has a constructed processor to
    // take the snapshot from. Slot 0 of the request arrays belongs to the "sh_" ids and slot 1 to
    // the "sh2_" ids.
    KVEngineSharedState& shared = processor.getSnapshot();
    std::atomic<bool>* captureRequest[2]{&shared.sampleHold[0].captureRequest, &shared.sampleHold[1].captureRequest};
    std::atomic<bool>* restartRequest[2]{&shared.sampleHold[0].restartRequest, &shared.sampleHold[1].restartRequest};
};
} // namespace

TEST_F (ParameterSync, PullThenPushRestoresEveryParameterTheSnapshotTookIn)
{
    const auto expected = loadExpectedParameters();
    std::map<juce::String, float> taken;
    for (const auto& e : expected)
    {
        taken[e.id] = distinctValueFor (e);
        hostSets (processor, e.id.toRawUTF8(), taken[e.id]);
    }

    // Copies every parameter into the snapshot, applying the repair and hold-off rules checked in
    // the later tests.
    processor.pullParameterSnapshot();

    // Scribble over every parameter; the push must bring back what the pull took in.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.5f);
    // Writes the snapshot back over the scribbled parameters.
    processor.pushParameterSnapshot();

    // What the snapshot holds differs from the parameters in these places only.
    taken["seq2_length"] = taken["seq1_length"];
    taken["seq2_direction"] = taken["seq1_direction"];
    taken["trig_repeat"] = taken["trig_burst"] = taken["trig_echo"] = 0.0f;
    for (int n = 1; n <= 8; ++n)
    {
        auto& source = taken["patch" + juce::String (n) + "_source"];
        auto& destination = taken["patch" + juce::String (n) + "_destination"];
        if (source >= 12.0f && source <= 15.0f)
            source = 0.0f;
        if (destination >= 20.0f && destination <= 23.0f)
            destination = 0.0f;
    }
    // Setting the min to 30 and the max to 20 gives an expected max of 31.
    for (auto [lo, hi] : {std::pair{"seq_note_min", "seq_note_max"}, {"seq_velocity_min", "seq_velocity_max"}})
        if (taken[hi] <= taken[lo])
            taken[hi] = taken[lo] + 1.0f;

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.describe().toStdString());
        auto* parameter = processor.parameterMap.at (e.id.toStdString());
        // Compares plain values, with a relative tolerance plus a small absolute part for values
        // near zero.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), taken[e.id],
                     std::abs (taken[e.id]) * 1.0e-5f + 1.0e-6f);
    }
}

TEST_F (ParameterSync, PushDoesNotNotifyTheHost)
{
    ParameterGestureRecorder recorder (processor);
    processor.getSnapshot().setFilterCutoff (300.0f);
    processor.pushParameterSnapshot();

    // Recorded events stay empty even though the cutoff parameter changed, and the value arrives
    // exactly (zero tolerance).
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_NEAR (processor.parameterFor<KVParam::filterCutoff>()->get(), 300.0f, 0.0f);
}

// A max at or below its min is raised to min + 1 in the snapshot only: 12 and 5 read as 12 and 13,
// and -3 and -3 read as -3 and -2. An ordered pair passes through unchanged.
TEST_F (ParameterSync, RangePairsAreRepairedInTheSnapshotOnly)
{
    const struct
    {
        const char *minId, *maxId;
        int minSet, maxSet, minSeen, maxSeen;
    } cases[] = {
        {"seq_note_min", "seq_note_max", 12, 5, 12, 13},
        {"seq_note_min", "seq_note_max", 59, -59, 59, 60},
        {"seq_note_min", "seq_note_max", -3, -3, -3, -2},
        {"seq_note_min", "seq_note_max", -20, 30, -20, 30},
        {"seq_velocity_min", "seq_velocity_max", 126, 2, 126, 127},
        {"seq_velocity_min", "seq_velocity_max", 40, 90, 40, 90},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.minId) + " " + juce::String (c.minSet) + ", " + juce::String (c.maxSet));
        hostSets (processor, c.minId, static_cast<float> (c.minSet));
        hostSets (processor, c.maxId, static_cast<float> (c.maxSet));
        processor.pullParameterSnapshot();

        const bool notes = juce::String (c.minId) == "seq_note_min";
        EXPECT_EQ (notes ? processor.getSnapshot().getSeqNoteMin() : processor.getSnapshot().getSeqVelocityMin(),
                   c.minSeen);
        EXPECT_EQ (notes ? processor.getSnapshot().getSeqNoteMax() : processor.getSnapshot().getSeqVelocityMax(),
                   c.maxSeen);

        auto* maxParam = dynamic_cast<juce::AudioParameterInt*> (processor.parameterMap.at (c.maxId));
        // The repair never writes back to the parameter, which keeps the host's value.
        EXPECT_EQ (maxParam->get(), c.maxSet) << "the parameter keeps what the host gave it";
    }
}

// Every pull stores these three switches as off, whatever the host or a snapshot setter gave them,
// and a push then carries off back to the parameters.
TEST_F (ParameterSync, RepeatBurstAndEchoStayHeldOff)
{
    for (auto* id : {"trig_repeat", "trig_burst", "trig_echo"})
        hostSets (processor, id, 1.0f);

    processor.pullParameterSnapshot();
    EXPECT_FALSE (processor.getSnapshot().getTrigRepeat());
    EXPECT_FALSE (processor.getSnapshot().getTrigBurst());
    EXPECT_FALSE (processor.getSnapshot().getTrigEcho());

    processor.getSnapshot().setTrigEcho (true); // the setter stores what it is given; the next pull turns it off
    processor.pullParameterSnapshot();
    EXPECT_FALSE (processor.getSnapshot().getTrigEcho());

    processor.pushParameterSnapshot();
    EXPECT_FALSE (processor.parameterFor<KVParam::trigRepeat>()->get());
    EXPECT_FALSE (processor.parameterFor<KVParam::trigBurst>()->get());
    EXPECT_FALSE (processor.parameterFor<KVParam::trigEcho>()->get());
}

TEST_F (ParameterSync, Seq2FollowsSeq1LengthAndDirection)
{
    hostSets (processor, "seq2_length", 3.0f);
    hostSets (processor, "seq2_direction", 2.0f);
    processor.pullParameterSnapshot();
    // The first pull shows seq1's untouched values, 8 and 0, in place of seq2's own 3 and 2.
    EXPECT_EQ (processor.getSnapshot().getSeq2Length(), 8);
    EXPECT_EQ (processor.getSnapshot().getSeq2Direction(), 0);

    hostSets (processor, "seq1_length", 5.0f);
    hostSets (processor, "seq1_direction", 3.0f);
    processor.pullParameterSnapshot();
    EXPECT_EQ (processor.getSnapshot().getSeq1Length(), 5);
    EXPECT_EQ (processor.getSnapshot().getSeq2Length(), 5);
    EXPECT_EQ (processor.getSnapshot().getSeq1Direction(), 3);
    EXPECT_EQ (processor.getSnapshot().getSeq2Direction(), 3);

    // The push overwrites seq2's parameters with the copied seq1 values.
    processor.pushParameterSnapshot();
    EXPECT_EQ (processor.parameterFor<KVParam::seq2Length>()->get(), 5);
    EXPECT_EQ (processor.parameterFor<KVParam::seq2Direction>()->getIndex(), 3);
}

// On patch cable 3 (snapshot index 2), sources 12 to 15 and destinations 20 to 23 become 0. The
// neighbours 11, 16, 19 and 24 and other values pass through.
TEST_F (ParameterSync, CablesNamingAnLfoAreStoredAsOff)
{
    const struct
    {
        int source, sourceSeen, destination, destinationSeen;
    } cases[] = {
        {12, 0, 20, 0}, {13, 0, 21, 0}, {15, 0, 23, 0}, {11, 11, 19, 19}, {16, 16, 24, 24}, {18, 18, 40, 40},
    };

    for (const auto& c : cases)
    {
        hostSets (processor, "patch3_source", static_cast<float> (c.source));
        hostSets (processor, "patch3_destination", static_cast<float> (c.destination));
        processor.pullParameterSnapshot();
        EXPECT_EQ (processor.getSnapshot().getPatchSource (2), c.sourceSeen) << "source " << c.source;
        EXPECT_EQ (processor.getSnapshot().getPatchDestination (2), c.destinationSeen)
            << "destination " << c.destination;
    }
}

TEST_F (ParameterSync, LoopLengthsArriveAsStepCountsAndAChangeAsksForARestart)
{
    const char* ids[] = {"sh_loop_length", "sh2_loop_length"};
    // Choice index 0 to 3 maps to step counts 8, 4, 3 and 2.
    const int stepsForIndex[] = {8, 4, 3, 2};

    for (int source = 0; source < 2; ++source)
    {
        SCOPED_TRACE (ids[source]);
        const auto steps = [&] {
            return source == 0 ? processor.getSnapshot().getShLoopLength() : processor.getSnapshot().getSh2LoopLength();
        };

        processor.pullParameterSnapshot();
        EXPECT_EQ (steps(), 8);
        EXPECT_FALSE (restartRequest[source]->load()) << "nothing changed";

        // Repeating index 1 checks that an unchanged count raises no restart. exchange(false)
        // reads and clears the flag, so each pass sees only its own request.
        for (int index : {1, 1, 2, 3, 0})
        {
            const int before = steps();
            hostSets (processor, ids[source], static_cast<float> (index));
            processor.pullParameterSnapshot();
            EXPECT_EQ (steps(), stepsForIndex[index]);
            EXPECT_EQ (restartRequest[source]->exchange (false), before != stepsForIndex[index]) << "index " << index;
            EXPECT_FALSE (restartRequest[1 - source]->load());
        }
    }
}

TEST_F (ParameterSync, LoopSwitchTurnedOnAsksForOneCapture)
{
    const char* ids[] = {"sh_loop", "sh2_loop"};

    for (int source = 0; source < 2; ++source)
    {
        SCOPED_TRACE (ids[source]);
        hostSets (processor, ids[source], 1.0f);
        processor.pullParameterSnapshot();
        // Only an off-to-on change between pulls raises the capture flag; exchange clears it so
        // the next checks start clean.
        EXPECT_TRUE (captureRequest[source]->exchange (false));

        processor.pullParameterSnapshot();
        EXPECT_FALSE (captureRequest[source]->load()) << "on to on";

        hostSets (processor, ids[source], 0.0f);
        processor.pullParameterSnapshot();
        EXPECT_FALSE (captureRequest[source]->load()) << "on to off";
        EXPECT_FALSE (captureRequest[1 - source]->load());
    }
}

TEST_F (ParameterSync, DawSyncChangeForgetsTheHostPositionAndRestartsOnce)
{
    // The test sets both values directly so a later pull can show whether it cleared them.
    processor.getSnapshot().syncEstablished = true;
    processor.getSnapshot().expectedPpq = 32.0;

    processor.pullParameterSnapshot();
    EXPECT_TRUE (processor.getSnapshot().syncEstablished.load()) << "no change, nothing forgotten";
    EXPECT_EQ (processor.getSnapshot().expectedPpq.load(), 32.0);
    EXPECT_FALSE (processor.getSnapshot().sequencerRestartRequest.load());

    // Turning daw_sync off clears syncEstablished, sets expectedPpq to -1 and raises one sequencer
    // restart, which the next pull does not repeat.
    hostSets (processor, "daw_sync", 0.0f);
    processor.pullParameterSnapshot();
    EXPECT_FALSE (processor.getSnapshot().getDawSync());
    EXPECT_FALSE (processor.getSnapshot().syncEstablished.load());
    EXPECT_EQ (processor.getSnapshot().expectedPpq.load(), -1.0);
    EXPECT_TRUE (processor.getSnapshot().sequencerRestartRequest.exchange (false));

    processor.pullParameterSnapshot();
    EXPECT_FALSE (processor.getSnapshot().sequencerRestartRequest.load());

    // Off and back on between two pulls: only the value at the pull counts.
    processor.getSnapshot().syncEstablished = true;
    hostSets (processor, "daw_sync", 1.0f);
    // The change is judged against the previously pulled value, and the last value is again off,
    // so no change is seen and nothing is reset.
    hostSets (processor, "daw_sync", 0.0f);
    processor.pullParameterSnapshot();
    EXPECT_TRUE (processor.getSnapshot().syncEstablished.load());
    EXPECT_FALSE (processor.getSnapshot().sequencerRestartRequest.load());
}

TEST_F (ParameterSync, FirstPullRederivesStepVelocitiesRoundingFirst)
{
    processor.pullParameterSnapshot();
    // Seq2 step velocities for steps 1 to 8 after the first pull with construction values.
    const int expected[] = {64, 48, 83, 95, 55, 77, 39, 70};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (processor.getSnapshot().getSeq2StepVelocity (i), expected[i]) << "step " << i + 1;
}

TEST_F (ParameterSync, PullNeverTakesInANaNFromTheHost)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // setValue is reached through the base class pointer, bypassing host notification, so NaN goes
    // straight into the parameter.
    static_cast<juce::AudioProcessorParameter*> (processor.parameterFor<KVParam::filterCutoff>())->setValue (nan);
    static_cast<juce::AudioProcessorParameter*> (processor.parameterFor<KVParam::lfoRate> (2))->setValue (nan);
    static_cast<juce::AudioProcessorParameter*> (processor.parameterFor<KVParam::vco1Wave>())->setValue (nan);
    static_cast<juce::AudioProcessorParameter*> (processor.parameterFor<KVParam::seqProbability> (0))->setValue (nan);
    processor.pullParameterSnapshot();
    // After the pull the float values read back as 7000 and 0.42, and the choice and int values
    // stay within their legal ranges.
    EXPECT_EQ (processor.getSnapshot().getFilterCutoff(), 7000.0f);
    EXPECT_FLOAT_EQ (processor.getSnapshot().getLfoRate (2), 0.42f);
    EXPECT_GE (processor.getSnapshot().getVco1Wave(), 0);
    EXPECT_LE (processor.getSnapshot().getVco1Wave(), 2);
    EXPECT_GE (processor.getSnapshot().getSeqProbability (0), 0);
    EXPECT_LE (processor.getSnapshot().getSeqProbability (0), 100);
}

TEST_F (ParameterSync, SetByIdIsOneGesturedEditFollowedByAPull)
{
    ParameterGestureRecorder recorder (processor);
    const int index = processor.parameterFor<KVParam::filterCutoff>()->getParameterIndex();

    // 25000 lies past the range, so the gesture carries normalised 1.0 and the pull that follows
    // stores 18000.
    processor.setParameterById ("filter_cutoff", 25000.0f);

    using K = ParameterGestureRecorder::Kind;
    const std::vector<ParameterGestureRecorder::Event> expected = {
        {K::begin, index, 0.0f}, {K::value, index, 1.0f}, {K::end, index, 0.0f}};
    // Exactly one begin, one value and one end, in that order, for the cutoff's host index.
    EXPECT_EQ (recorder.events, expected);
    EXPECT_EQ (processor.getSnapshot().getFilterCutoff(), 18000.0f);
}

TEST_F (ParameterSync, SetByIdSnapsToTheIntervalAndTakesTheDefaultForNaN)
{
    // 3.4 snaps to 3 on the interval, and 9 is clamped to 4 on the ratchet.
    processor.setParameterById ("vco1_tune", 3.4f);
    EXPECT_EQ (processor.getSnapshot().getVco1Tune(), 3.0f);

    processor.setParameterById ("seq_ratchet2", 9.0f);
    EXPECT_EQ (processor.getSnapshot().getSeqRatchet (1), 4);

    // NaN is replaced by the parameter's default, 7, in both the parameter and the snapshot.
    processor.setParameterById ("vco2_tune", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (processor.parameterFor<KVParam::vco2Tune>()->get(), 7.0f);
    EXPECT_EQ (processor.getSnapshot().getVco2Tune(), 7.0f);
}

TEST_F (ParameterSync, SetByUnknownIdDoesNothingNotEvenAPull)
{
    ParameterGestureRecorder recorder (processor);
    // This edit reaches the snapshot only through a pull, so the snapshot's 1.0 below proves that
    // no pull ran. The recorder is cleared to drop this edit's own events.
    hostSets (processor.parameterFor<KVParam::masterVolume>(), 0.25f); // waits for a pull
    recorder.events.clear();

    for (const char* id : {"master", "MASTER_VOLUME", "seq1_step9", ""})
        processor.setParameterById (id, 0.5f);

    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (processor.getSnapshot().getMasterVolume(), 1.0f);
}

TEST_F (ParameterSync, SetPairSendsBothValuesInsideOneGesturePair)
{
    ParameterGestureRecorder recorder (processor);
    const int lo = processor.parameterFor<KVParam::seqNoteMin>()->getParameterIndex();
    const int hi = processor.parameterFor<KVParam::seqNoteMax>()->getParameterIndex();

    // Both begins come first, then both values, then both ends, so the host sees one joint edit.
    // The pull afterwards repairs max 0 to min + 1 = 25.
    processor.setParameterPairById ("seq_note_min", 24.0f, "seq_note_max", 0.0f);

    using K = ParameterGestureRecorder::Kind;
    const std::vector<ParameterGestureRecorder::Event> expected = {
        {K::begin, lo, 0.0f},
        {K::begin, hi, 0.0f},
        {K::value, lo, processor.parameterFor<KVParam::seqNoteMin>()->convertTo0to1 (24.0f)},
        {K::value, hi, processor.parameterFor<KVParam::seqNoteMax>()->convertTo0to1 (0.0f)},
        {K::end, lo, 0.0f},
        {K::end, hi, 0.0f},
    };
    EXPECT_EQ (recorder.events, expected);
    EXPECT_EQ (processor.getSnapshot().getSeqNoteMin(), 24);
    EXPECT_EQ (processor.getSnapshot().getSeqNoteMax(), 25) << "repaired by the pull";
}

TEST_F (ParameterSync, SetPairWithAnUnknownIdSetsNeither)
{
    ParameterGestureRecorder recorder (processor);
    // Either id being unknown stops both edits, leaving no events and the construction values 1
    // and 127.
    processor.setParameterPairById ("seq_velocity_min", 20.0f, "seq_velocity_maximum", 30.0f);
    processor.setParameterPairById ("nope", 20.0f, "seq_velocity_max", 30.0f);

    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (processor.parameterFor<KVParam::seqVelocityMin>()->get(), 1);
    EXPECT_EQ (processor.parameterFor<KVParam::seqVelocityMax>()->get(), 127);
}

TEST_F (ParameterSync, PresetNameStartsEmptyAndIsReplacedWhole)
{
    EXPECT_TRUE (processor.getCurrentPresetName().isEmpty());
    // Non-ASCII UTF-8 text must round-trip unchanged, and setting an empty string clears the name.
    processor.setCurrentPresetName (juce::CharPointer_UTF8 ("Kick \xc3\xa9t\xc3\xa9"));
    EXPECT_EQ (processor.getCurrentPresetName(), juce::String (juce::CharPointer_UTF8 ("Kick \xc3\xa9t\xc3\xa9")));
    processor.setCurrentPresetName ({});
    EXPECT_TRUE (processor.getCurrentPresetName().isEmpty());
}
