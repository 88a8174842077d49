// The parameter set as a host sees it inside the process, checked row by row against
// the hand-transcribed table in tests/fixtures/parameters.tsv.

#include "processor/KVQuorbelAudioProcessor.h"
#include "support/ParameterFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
const std::vector<ExpectedParameter>& expectedParameters()
{
    static const auto parameters = loadExpectedParameters();
    return parameters;
}

// Maps a parameter to the class name the fixture's kind column uses, trying the four JUCE classes
// in turn; any other class yields "unknown", so the comparison with the fixture fails instead of
// crashing.
juce::String classOf (juce::AudioProcessorParameter* parameter)
{
    if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
        return "Float";
    if (dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr)
        return "Int";
    if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr)
        return "Choice";
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        return "Bool";
    return "unknown";
}

// The plain value a parameter holds, as its class reads it.
float plainValueOf (juce::RangedAudioParameter* parameter)
{
    if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (parameter))
        return f->get();
    if (auto* i = dynamic_cast<juce::AudioParameterInt*> (parameter))
        return static_cast<float> (i->get());
    if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return static_cast<float> (c->getIndex());
    if (auto* b = dynamic_cast<juce::AudioParameterBool*> (parameter))
        return b->get() ? 1.0f : 0.0f;
    // NaN compares unequal to everything, so a parameter of another class fails both EXPECT_EQ and
    // EXPECT_NEAR in the callers.
    return std::numeric_limits<float>::quiet_NaN();
}

// Each TEST_F builds a fresh processor, so every test starts from construction defaults.
// atHostIndex returns null for a host parameter that is not a RangedAudioParameter.
class ParameterSurface : public ::testing::Test
{
protected:
    KVQuorbelAudioProcessor processor;

    juce::RangedAudioParameter* atHostIndex (int index)
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }
};
} // namespace

// Checks the fixture itself: one row per parameter, rows in host order (hostIndex equals the row's
// position), and per-class totals equal to the sums of count over KVParameterRows::table.
TEST (ParameterFixture, TranscribesTheWholeSet)
{
    const auto& expected = expectedParameters();
    // Stops here on a size mismatch so the per-row checks below don't report a flood of secondary
    // failures.
    ASSERT_EQ (expected.size(), static_cast<size_t> (numParameters));

    std::map<juce::String, int> perClass;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (expected[i].hostIndex, static_cast<int> (i));
        ++perClass[expected[i].kind];
    }

    std::map<juce::String, int> perClassInTheTable;
    // Indexed by the integer value of row.kind, so the kind enum's values 0 to 3 must follow this
    // order.
    const char* const classNames[] = {"Float", "Int", "Choice", "Bool"};
    for (const auto& row : KVParameterRows::table)
        perClassInTheTable[classNames[static_cast<int> (row.kind)]] += row.count;
    EXPECT_EQ (perClass, perClassInTheTable);
}

TEST_F (ParameterSurface, HostSeesEveryParameterInTableOrderWithIdNameAndClass)
{
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), numParameters);

    for (const auto& e : expectedParameters())
    {
        // Attaches the row's description to every failure inside this loop iteration.
        SCOPED_TRACE (e.describe().toStdString());
        auto* parameter = atHostIndex (e.hostIndex);
        // ASSERT rather than EXPECT, because every later line dereferences the pointer.
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterIndex(), e.hostIndex);
        EXPECT_EQ (parameter->getParameterID(), e.id);
        // The limit of 100 characters lets names up to that length be compared unshortened.
        EXPECT_EQ (parameter->getName (100), e.name);
        EXPECT_EQ (classOf (parameter), e.kind);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getLabel(), juce::String());
    }
}

TEST_F (ParameterSurface, RangesIntervalsSkewsAndChoiceTextsMatchTheTable)
{
    for (const auto& e : expectedParameters())
    {
        SCOPED_TRACE (e.describe().toStdString());
        auto* parameter = atHostIndex (e.hostIndex);
        const auto& range = parameter->getNormalisableRange();

        // Choice and Bool ranges are left to their classes, so only Float and Int ends are
        // compared with the fixture.
        if (e.kind == "Float" || e.kind == "Int")
        {
            EXPECT_FLOAT_EQ (range.start, e.minimum);
            EXPECT_FLOAT_EQ (range.end, e.maximum);
        }

        if (e.kind == "Float")
        {
            EXPECT_FLOAT_EQ (range.interval, e.interval);
            // A skewed row must also map its skew centre to normalised 0.5, within 1e-4; an
            // unskewed row must keep the linear skew of exactly 1.
            EXPECT_FLOAT_EQ (range.skew, e.range().skew);
            if (e.isSkewed())
            {
                EXPECT_NEAR (range.convertTo0to1 (e.skewCentre), 0.5f, 1.0e-4f);
            }
            else
            {
                EXPECT_FLOAT_EQ (range.skew, 1.0f);
            }
        }

        if (e.kind == "Choice")
        {
            // Compares the whole StringArray, so both the order and the text of every choice must
            // match.
            EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (parameter)->choices, e.choices);
        }
    }
}

TEST_F (ParameterSurface, EveryParameterHoldsItsDefaultAfterConstructionAndAfterAHostReset)
{
    for (const auto& e : expectedParameters())
    {
        SCOPED_TRACE (e.describe().toStdString());
        auto* parameter = atHostIndex (e.hostIndex);

        // Float values go through a round trip to and from normalised values: continuous
        // ranges up to the float rounding, stepped ones onto their grid.
        const auto expectDefault = [&]
        {
            // The tolerance is relative plus a tiny absolute part, so a default of 0 still gets a
            // bound: a default of 1000 allows 0.01.
            if (e.kind == "Float")
                EXPECT_NEAR (plainValueOf (parameter), e.defaultValue, std::abs (e.defaultValue) * 1.0e-5f + 1.0e-7f);
            else
                EXPECT_EQ (plainValueOf (parameter), e.defaultValue);
        };

        expectDefault();
        // getDefaultValue is normalised, so it is compared with the fixture's normalised default
        // rather than the plain one.
        EXPECT_NEAR (parameter->getDefaultValue(), e.normalisedDefault(), 1.0e-6f);

        // Moving to 0.93 first ensures the reset really changes the value before it returns to the
        // default through the host path.
        parameter->setValueNotifyingHost (0.93f);
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        expectDefault();
    }
}

TEST_F (ParameterSurface, SkewedDefaultsSitAtTheirNormalisedPositions)
{
    const struct
    {
        const char* id;
        float normalised;
    } cases[] = {
        {"filter_cutoff", 0.798f},       {"manual_tempo", 0.447f},        {"vcf_attack", 0.329f},
        {"vca_attack", 0.329f},          {"vcf_decay", 0.535f},           {"vca_decay", 0.561f},
        {"vco1_pitch_eg_decay", 0.345f}, {"vco2_pitch_eg_decay", 0.345f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = processor.parameterMap.at (c.id);
        // getValue is normalised, so this pins each skewed default's position on the host's 0-to-1
        // scale within 0.0005.
        EXPECT_NEAR (parameter->getValue(), c.normalised, 0.0005f);
    }
}

TEST_F (ParameterSurface, IdMapFindsEveryParameterAndNothingElse)
{
    // The map must hold exactly one entry per parameter, and each of those entries must be the
    // object at the parameter's host index.
    EXPECT_EQ (processor.parameterMap.size(), static_cast<size_t> (numParameters));

    for (const auto& e : expectedParameters())
        EXPECT_EQ (processor.parameterMap[e.id.toStdString()], atHostIndex (e.hostIndex)) << e.describe();

    // Covers an index past a row's ids, patch numbers 0 and 9, a fifth LFO, an id differing only
    // in case, and the empty id.
    for (const char* missing : {"seq1_step9", "patch0_source", "patch9_amount", "lfo5_rate", "VCO1_WAVE", ""})
        EXPECT_EQ (processor.parameterMap.count (missing), 0u) << missing;
}

TEST_F (ParameterSurface, HandlesHoldEachParameterAtItsRowWithItsClass)
{
    std::map<juce::String, juce::String> classById;
    for (const auto& e : expectedParameters())
        classById[e.id] = e.kind;

    std::set<juce::RangedAudioParameter*> seen;
    // Walks every row and each index below its count. Every reference must resolve to a non-null
    // parameter whose id, map entry and class agree with the fixture.
    for (int r = 0; r < numParameterRows; ++r)
    {
        const auto row = static_cast<KVParam> (r);
        for (int i = 0; i < parameterRow (row).count; ++i)
        {
            const KVParameterRef ref{row, i};
            const auto id = KVQuorbelAudioProcessor::parameterId (ref);
            auto* parameter = processor.parameterFor (ref);
            ASSERT_NE (parameter, nullptr) << id;
            EXPECT_EQ (parameter->getParameterID(), id);
            EXPECT_EQ (parameter, processor.parameterMap.at (id.toStdString()));
            // classById is a std::map, so an id missing from the fixture reads back as an empty
            // string and fails here.
            EXPECT_EQ (classOf (parameter), classById[id]) << id;
            seen.insert (parameter);
        }
    }
    // All references must reach distinct objects: a count below numParameters means two references
    // share a parameter.
    EXPECT_EQ (seen.size(), static_cast<size_t> (numParameters));

    // The typed form reaches the same objects, typed by the row's class.
    static_assert (
        std::is_same_v<decltype (processor.parameterFor<KVParam::filterCutoff>()), juce::AudioParameterFloat*>);
    // Compile-time checks that the typed overload returns the row's concrete class, one row for
    // each of the four classes.
    static_assert (std::is_same_v<decltype (processor.parameterFor<KVParam::seqRatchet>()), juce::AudioParameterInt*>);
    static_assert (std::is_same_v<decltype (processor.parameterFor<KVParam::lfoWave>()), juce::AudioParameterChoice*>);
    static_assert (std::is_same_v<decltype (processor.parameterFor<KVParam::seqSlide>()), juce::AudioParameterBool*>);
    EXPECT_EQ (processor.parameterFor<KVParam::filterCutoff>()->getParameterID(), "filter_cutoff");
    // The index argument is zero-based while ids count from 1: index 2 gives "lfo3_rate", and
    // index 7 gives "patch8_destination".
    EXPECT_EQ (processor.parameterFor<KVParam::lfoRate> (2)->getParameterID(), "lfo3_rate");
    EXPECT_EQ (processor.parameterFor<KVParam::patchDestination> (7)->getParameterID(), "patch8_destination");
    EXPECT_EQ (processor.parameterFor<KVParam::sh2LoopLength>()->getParameterID(), "sh2_loop_length");

    // References past a row's count, a negative index, and the count sentinel row must all give
    // null rather than a parameter.
    for (const KVParameterRef outside : {KVParameterRef{KVParam::seq1Step, 8}, KVParameterRef{KVParam::lfoRate, 4},
                                         KVParameterRef{KVParam::vco1Wave, 1}, KVParameterRef{KVParam::patchAmount, -1},
                                         KVParameterRef{KVParam::count, 0}})
        EXPECT_EQ (processor.parameterFor (outside), nullptr) << static_cast<int> (outside.row) << " " << outside.index;
}

TEST_F (ParameterSurface, ChoiceTextsWorthASecondLook)
{
    auto textOf = [this] (const char* id, int index)
    { return dynamic_cast<juce::AudioParameterChoice*> (processor.parameterMap.at (id))->choices[index]; };

    EXPECT_EQ (textOf ("patch1_destination", 40), "Flam Time");
    EXPECT_EQ (textOf ("patch8_destination", 23), "LFO 4 Rate");
    EXPECT_EQ (textOf ("patch5_source", 18), "S&H 2");
    EXPECT_EQ (textOf ("seq_pitch_mod", 1), "OFF");
    EXPECT_EQ (textOf ("sh_loop_length", 0), "8");
    // Reads the text at lpg_material's index after construction, which must be "Wood".
    EXPECT_EQ (textOf ("lpg_material", processor.parameterFor<KVParam::lpgMaterial>()->getIndex()), "Wood");
}

// Drives each end of the two ranged pairs to its extreme through the host path. The min ends top
// out at 59 and 126, and the max ends bottom out at -59 and 2.
TEST_F (ParameterSurface, RangePairEndsCannotCross)
{
    auto toEnd = [] (juce::AudioParameterInt* p, float normalised)
    {
        p->setValueNotifyingHost (normalised);
        return p->get();
    };

    EXPECT_EQ (toEnd (processor.parameterFor<KVParam::seqNoteMin>(), 1.0f), 59);
    EXPECT_EQ (toEnd (processor.parameterFor<KVParam::seqNoteMax>(), 0.0f), -59);
    EXPECT_EQ (toEnd (processor.parameterFor<KVParam::seqVelocityMin>(), 1.0f), 126);
    EXPECT_EQ (toEnd (processor.parameterFor<KVParam::seqVelocityMax>(), 0.0f), 2);
}
