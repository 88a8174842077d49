// The factory presets against tests/fixtures/factory-presets.tsv, a hand transcription of
// the design's tables: every value each preset sets, what it leaves alone, and how it
// reaches the host.

#include "PresetTestSupport.h"
#include "presets/KVFactoryPresets.h"
#include "support/ParameterGestureRecorder.h"

#include <cstring>
#include <map>
#include <set>

using namespace presets_test;

namespace
{
using Values = std::map<juce::String, float>; // parameter id -> plain value

// Preset 0 is the base; each other preset's own values.
std::map<int, Values> loadExpectedPresets()
{
    // The fixture's path is the ORNEX_TEST_FIXTURES macro's directory plus the file name.
    juce::StringArray lines;
    juce::File (juce::String (ORNEX_TEST_FIXTURES) + "/factory-presets.tsv").readLines (lines);

    std::map<int, Values> presets;
    bool header = true;
    for (const auto& line : lines)
    {
        // The || short-circuits, so only a line that is neither blank nor a comment reaches
        // std::exchange; it returns true once and clears the flag, so exactly the first such line
        // is skipped as the header.
        if (line.isEmpty() || line.startsWith ("#") || std::exchange (header, false))
            continue;

        // Cells are tab-separated: the preset number, a parameter id that may hold a {first..last}
        // span, and one or more space-separated values; the empty quote set means no quoting.
        const auto cells = juce::StringArray::fromTokens (line, "\t", "");
        const auto preset = cells[0].getIntValue();
        const auto parameter = cells[1];
        const auto values = juce::StringArray::fromTokens (cells[2], " ", "");

        // A plain id takes the first value and overwrites any earlier row for the same preset and
        // id.
        if (!parameter.contains ("{"))
        {
            presets[preset][parameter] = values[0].getFloatValue();
            continue;
        }
        // The span expands into one id per number, e.g. "x{2..4}_y" with values "1 2 3" gives x2_y
        // = 1, x3_y = 2, x4_y = 3, while a single value "0" sets all three to 0.
        const auto prefix = parameter.upToFirstOccurrenceOf ("{", false, false);
        const auto suffix = parameter.fromFirstOccurrenceOf ("}", false, false);
        const auto span = parameter.fromFirstOccurrenceOf ("{", false, false).upToFirstOccurrenceOf ("}", false, false);
        const auto first = span.upToFirstOccurrenceOf ("..", false, false).getIntValue();
        const auto last = span.fromFirstOccurrenceOf ("..", false, false).getIntValue();
        for (int n = first; n <= last; ++n)
            presets[preset][prefix + juce::String (n) + suffix] =
                values[values.size() == 1 ? 0 : n - first].getFloatValue();
    }
    return presets;
}

// Built once on first call; the main test requires that the parameters no table row writes are
// exactly these, and that they keep their values.
const std::set<juce::String>& untouchedIds()
{
    static const std::set<juce::String> ids{
        "vco1_pitch_eg_decay",
        "vco2_pitch_eg_decay",
        "daw_sync",
        "manual_play",
        "seq_note_min",
        "seq_note_max",
        "seq_velocity_min",
        "seq_velocity_max",
        "lfo1_rate",
        "lfo1_sync",
        "lfo1_wave",
        "lfo2_rate",
        "lfo2_sync",
        "lfo2_wave",
        "lfo3_rate",
        "lfo3_sync",
        "lfo3_wave",
        "lfo4_rate",
        "lfo4_sync",
        "lfo4_wave",
        "lfo_mode",
        "sh_rate",
        "sh_sync",
        "sh_slew",
        "sh_loop",
        "sh_loop_length",
        "sh2_rate",
        "sh2_sync",
        "sh2_slew",
        "sh2_loop",
        "sh2_loop_length",
        "trig_repeat",
        "trig_repeat_rate",
        "trig_burst",
        "trig_burst_count",
        "trig_burst_rate",
        "trig_flam",
        "trig_flam_time",
        "trig_flam_level",
        "trig_echo",
        "trig_echo_time",
        "trig_echo_feedback",
    };
    return ids;
}

juce::String idOf (const juce::AudioProcessorParameter* parameter)
{
    // Precondition: every processor parameter derives from AudioProcessorParameterWithID, since
    // the cast is unchecked.
    return static_cast<const juce::AudioProcessorParameterWithID*> (parameter)->paramID;
}

float plainValueOf (const juce::AudioProcessorParameter* parameter)
{
    // Turns the normalised value into the parameter's own units, the units the table is written
    // in.
    const auto* ranged = static_cast<const juce::RangedAudioParameter*> (parameter);
    return ranged->convertFrom0to1 (ranged->getValue());
}

// Every parameter somewhere in its range and both sample-and-hold loops filled, as a user's
// session could leave them before a factory preset is chosen.
void randomise (KVQuorbelAudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    processor.pullParameterSnapshot();

    // Edits the state blob in place and loads it back: 16 floats, 4 bytes apart from offset 556,
    // fill bytes 556 to 619.
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    auto* bytes = static_cast<char*> (blob.getData());
    for (size_t k = 0; k < 16; ++k)
    {
        // nextFloat lies in [0, 1), so this lies in [-1, 1).
        const auto value = random.nextFloat() * 2.0f - 1.0f;
        std::memcpy (bytes + 556 + 4 * k, &value, sizeof (value)); // both loop buffers
    }
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
}

juce::MemoryBlock loopBytesOf (KVQuorbelAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    // The 74 bytes from offset 554 up to 628, which hold the 64 bytes randomise writes.
    return {static_cast<const char*> (blob.getData()) + 554, 628 - 554};
}

testing::AssertionResult nearPlain (float actual, float expected)
{
    // The tolerance is relative above 1: expected 78 allows 0.00078, while expected 0.5 allows
    // 0.00001.
    if (std::abs (actual - expected) <= 1.0e-5f * std::max (1.0f, std::abs (expected)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " instead of " << expected;
}
} // namespace

TEST (FactoryPresets, TheTranscribedTablesHaveTheCountsTheDesignGives)
{
    const auto expected = loadExpectedPresets();
    // The count guard gives 0 for a preset with no rows instead of letting at() throw.
    const std::map<int, size_t> counts{{0, 131},     {2, 22}, {3, 27},      {4, 15 + 12},
                                       {5, 18 + 12}, {6, 16}, {7, 16 + 12}, {8, 21}};
    for (const auto& [preset, count] : counts)
        EXPECT_EQ (expected.count (preset) == 1 ? expected.at (preset).size() : 0u, count) << "preset " << preset;
    // Preset 1 gets no rows of its own, so applying it sets the base values only.
    EXPECT_EQ (expected.count (1), 0u) << "INIT - Classic is the base alone";
    EXPECT_EQ (untouchedIds().size(), 42u);
}

TEST (FactoryPresets, EachPresetSetsTheBaseAndItsOwnValuesAndLeavesTheRestAlone)
{
    const auto expected = loadExpectedPresets();
    const auto& base = expected.at (0);

    // Ids run from 1, so the name for id is at index id - 1.
    for (int id = 1; id <= numFactoryPresets; ++id)
    {
        SCOPED_TRACE ("preset " + std::to_string (id) + " " + getFactoryPresets()[(size_t)id - 1].name);
        // Seeding by id makes each preset's random starting state repeat from run to run.
        juce::Random random (id);
        KVQuorbelAudioProcessor processor;
        randomise (processor, random);
        // A preset name and cleared request flags give a known start, so the checks below see what
        // applying the preset itself changes.
        processor.setCurrentPresetName ("My Kick");
        processor.getSnapshot().sequencerRestartRequest.exchange (false);
        processor.getSnapshot().engineResetRequest.exchange (false);

        // Normalised values are kept so the untouched parameters can be compared exactly, not
        // within a tolerance.
        std::map<juce::String, float> before;
        for (const auto* parameter : processor.getParameters())
            before[idOf (parameter)] = parameter->getValue();
        const auto loopsBefore = loopBytesOf (processor);

        // The expected values are the base overlaid with the preset's own rows, which win where
        // both name an id.
        auto values = base;
        if (expected.count (id) == 1)
            for (const auto& [parameter, value] : expected.at (id))
                values[parameter] = value;

        // The recorder is made just before the apply, so it records only the preset's gestures.
        ParameterGestureRecorder recorder (processor);
        applyFactoryPreset (processor, id);

        std::set<juce::String> untouched;
        for (const auto* parameter : processor.getParameters())
        {
            const auto parameterId = idOf (parameter);
            // Listed parameters are checked in plain units with nearPlain; every other parameter
            // must keep its exact normalised value.
            if (values.count (parameterId) == 1)
            {
                EXPECT_TRUE (nearPlain (plainValueOf (parameter), values.at (parameterId))) << parameterId;
            }
            else
            {
                untouched.insert (parameterId);
                EXPECT_EQ (parameter->getValue(), before.at (parameterId)) << parameterId << " must keep its value";
            }
        }
        // Set equality fails both when a listed-as-untouched id was written and when some unlisted
        // parameter is left alone.
        EXPECT_EQ (untouched, untouchedIds());
        EXPECT_EQ (loopBytesOf (processor), loopsBefore) << "the sample-and-hold loops stay";

        // One gesture with one value per listed value, base and preset alike.
        const auto expectedEdits = base.size() + (expected.count (id) == 1 ? expected.at (id).size() : 0);
        // Three events per edit; for preset 2 that is 131 base plus 22 own values, so 153 edits
        // and 459 events.
        ASSERT_EQ (recorder.events.size(), 3 * expectedEdits);
        // Each triple must be begin, value, end, with the value event on the same parameter index
        // as its begin.
        for (size_t e = 0; e < recorder.events.size(); e += 3)
        {
            EXPECT_EQ (recorder.events[e].kind, ParameterGestureRecorder::Kind::begin);
            EXPECT_EQ (recorder.events[e + 1].kind, ParameterGestureRecorder::Kind::value);
            EXPECT_EQ (recorder.events[e + 2].kind, ParameterGestureRecorder::Kind::end);
            EXPECT_EQ (recorder.events[e + 1].parameterIndex, recorder.events[e].parameterIndex);
        }

        EXPECT_EQ (processor.getSnapshot().getVco2Sub2Div(), 1) << "hard sync is on in every factory preset";
        EXPECT_EQ (processor.getSnapshot().getSeq2Length(), processor.getSnapshot().getSeq1Length())
            << "SEQ2 plays with SEQ1's length";
        // exchange both checks that the preset raised the restart request and clears it.
        EXPECT_TRUE (processor.getSnapshot().sequencerRestartRequest.exchange (false));
        EXPECT_FALSE (processor.getSnapshot().engineResetRequest.load());
        EXPECT_EQ (processor.getCurrentPresetName(), "") << "the user preset no longer describes the sound";
    }
}

TEST (FactoryPresets, NamedPresetsPlayAsTheirTablesSay)
{
    // Index i holds the name of preset id i + 1.
    const juce::StringArray names{"INIT - Classic",   "Deep 2:3",     "Subterranean",      "Fifth Orbit",
                                  "Glass Polyrhythm", "Ladder Pulse", "Slow Harmonic Web", "Dual Sub Motion"};
    for (int i = 0; i < numFactoryPresets; ++i)
        EXPECT_EQ (juce::String (getFactoryPresets()[(size_t)i].name), names[i]);

    KVQuorbelAudioProcessor processor;
    // Preset 2 sets the seq2Length parameter to 7, yet the snapshot reports SEQ1's 5 for SEQ2.
    applyFactoryPreset (processor, 2);
    EXPECT_EQ (processor.getSnapshot().getSeq1Length(), 5);
    EXPECT_EQ (processor.parameterFor<KVParam::seq2Length>()->get(), 7);
    EXPECT_EQ (processor.getSnapshot().getSeq2Length(), 5);

    // Rhythm n is the parameter at index n - 1; rhythms 5 to 8 get divisions 5, 7, 8 and 11 and
    // feed neither sequencer.
    applyFactoryPreset (processor, 4);
    for (int n = 5; n <= 8; ++n)
    {
        const int divisions[] = {5, 7, 8, 11};
        EXPECT_EQ (processor.parameterFor<KVParam::rhythmDivision> (n - 1)->get(), divisions[n - 5]) << "rhythm " << n;
        EXPECT_FALSE (processor.parameterFor<KVParam::rhythmToSeq1> (n - 1)->get());
        EXPECT_FALSE (processor.parameterFor<KVParam::rhythmToSeq2> (n - 1)->get());
    }

    applyFactoryPreset (processor, 7);
    EXPECT_EQ (processor.getSnapshot().getManualTempo(), 78.0f);
    EXPECT_EQ (processor.getSnapshot().getSeq2Direction(), 2) << "SEQ2 follows SEQ1's direction, not its own 3";
}

TEST (FactoryPresets, InitClassicAfterAnotherPresetIsTheBaseAgain)
{
    // If preset 1 reached from preset 5 matches preset 1 applied fresh, preset 1 writes back
    // everything preset 5 changed.
    KVQuorbelAudioProcessor first, second;
    applyFactoryPreset (first, 1);
    applyFactoryPreset (second, 5);
    applyFactoryPreset (second, 1);

    for (int i = 0; i < first.getParameters().size(); ++i)
        EXPECT_EQ (second.getParameters()[i]->getValue(), first.getParameters()[i]->getValue())
            << idOf (first.getParameters()[i]);
}

TEST (FactoryPresets, AnIdOutsideTheListSetsTheBaseAloneWithoutARestart)
{
    // Each id lies outside 1 to numFactoryPresets; it must give the same parameters as preset 1
    // but raise no sequencer restart.
    for (const int id : {0, 9, -3})
    {
        KVQuorbelAudioProcessor reference, processor;
        applyFactoryPreset (reference, 1);
        reference.getSnapshot().sequencerRestartRequest.exchange (false);

        applyFactoryPreset (processor, id);
        for (int i = 0; i < processor.getParameters().size(); ++i)
            EXPECT_EQ (processor.getParameters()[i]->getValue(), reference.getParameters()[i]->getValue()) << id;
        EXPECT_FALSE (processor.getSnapshot().sequencerRestartRequest.load()) << id;
    }
}
