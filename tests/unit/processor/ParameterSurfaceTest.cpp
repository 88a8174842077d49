// The parameter set as a host sees it inside the process, checked row by row against
// the hand-transcribed table in tests/fixtures/parameters.tsv.

#include "processor/KVQuorbelAudioProcessor.h"
#include "support/ParameterFixture.h"

#include <gtest/gtest.h>

namespace
{
const std::vector<ExpectedParameter>& expectedParameters()
{
    static const auto parameters = loadExpectedParameters();
    return parameters;
}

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
    return std::numeric_limits<float>::quiet_NaN();
}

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

TEST (ParameterFixture, TranscribesTheWholeSet)
{
    const auto& expected = expectedParameters();
    ASSERT_EQ (expected.size(), 173u);

    std::map<juce::String, int> perClass;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (expected[i].hostIndex, static_cast<int> (i));
        ++perClass[expected[i].kind];
    }

    EXPECT_EQ (perClass["Float"], 58);
    EXPECT_EQ (perClass["Int"], 35);
    EXPECT_EQ (perClass["Choice"], 36);
    EXPECT_EQ (perClass["Bool"], 44);
}

TEST_F (ParameterSurface, HostSeesEveryParameterInTableOrderWithIdNameAndClass)
{
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 173);

    for (const auto& e : expectedParameters())
    {
        SCOPED_TRACE (e.describe().toStdString());
        auto* parameter = atHostIndex (e.hostIndex);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterIndex(), e.hostIndex);
        EXPECT_EQ (parameter->getParameterID(), e.id);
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

        if (e.kind == "Float" || e.kind == "Int")
        {
            EXPECT_FLOAT_EQ (range.start, e.minimum);
            EXPECT_FLOAT_EQ (range.end, e.maximum);
        }

        if (e.kind == "Float")
        {
            EXPECT_FLOAT_EQ (range.interval, e.interval);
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
            if (e.kind == "Float")
                EXPECT_NEAR (plainValueOf (parameter), e.defaultValue, std::abs (e.defaultValue) * 1.0e-5f + 1.0e-7f);
            else
                EXPECT_EQ (plainValueOf (parameter), e.defaultValue);
        };

        expectDefault();
        EXPECT_NEAR (parameter->getDefaultValue(), e.normalisedDefault(), 1.0e-6f);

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
        EXPECT_NEAR (parameter->getValue(), c.normalised, 0.0005f);
    }
}

TEST_F (ParameterSurface, IdMapFindsEveryParameterAndNothingElse)
{
    EXPECT_EQ (processor.parameterMap.size(), 173u);

    for (const auto& e : expectedParameters())
        EXPECT_EQ (processor.parameterMap[e.id.toStdString()], atHostIndex (e.hostIndex)) << e.describe();

    for (const char* missing : {"seq1_step9", "patch0_source", "patch9_amount", "lfo5_rate", "VCO1_WAVE", ""})
        EXPECT_EQ (processor.parameterMap.count (missing), 0u) << missing;
}

TEST_F (ParameterSurface, TypedHandlesPointAtTheirParameters)
{
    auto& p = processor;
    std::vector<std::pair<juce::RangedAudioParameter*, juce::String>> handles = {
        {p.vco1WaveParam, "vco1_wave"},
        {p.vco1TuneParam, "vco1_tune"},
        {p.vco1MainParam, "vco1_main"},
        {p.vco1Sub1DivParam, "vco1_sub1_div"},
        {p.vco1PitchEgDecayParam, "vco1_pitch_eg_decay"},
        {p.vco1Sub1LevelParam, "vco1_sub1_level"},
        {p.vco1Sub2DivParam, "vco1_sub2_div"},
        {p.vco1Sub2LevelParam, "vco1_sub2_level"},
        {p.vco2WaveParam, "vco2_wave"},
        {p.vco2TuneParam, "vco2_tune"},
        {p.vco2MainParam, "vco2_main"},
        {p.vco2Sub1DivParam, "vco2_sub1_div"},
        {p.vco2PitchEgDecayParam, "vco2_pitch_eg_decay"},
        {p.vco2Sub1LevelParam, "vco2_sub1_level"},
        {p.vco2Sub2DivParam, "vco2_sub2_div"},
        {p.vco2Sub2LevelParam, "vco2_sub2_level"},
        {p.scaleRootParam, "scale_root"},
        {p.quantizeModeParam, "quantize_mode"},
        {p.filterCutoffParam, "filter_cutoff"},
        {p.filterResonanceParam, "filter_resonance"},
        {p.filterDriveParam, "filter_drive"},
        {p.warmthParam, "warmth"},
        {p.warmthCharacterParam, "warmth_character"},
        {p.tubeGainParam, "tube_gain"},
        {p.masterVolumeParam, "master_volume"},
        {p.vcfEgAmountParam, "vcf_eg_amount"},
        {p.vcfAttackParam, "vcf_attack"},
        {p.vcfDecayParam, "vcf_decay"},
        {p.vcaAttackParam, "vca_attack"},
        {p.vcaDecayParam, "vca_decay"},
        {p.dawSyncParam, "daw_sync"},
        {p.manualPlayParam, "manual_play"},
        {p.manualTempoParam, "manual_tempo"},
        {p.seqOctaveRangeParam, "seq_octave_range"},
        {p.seqNoteMinParam, "seq_note_min"},
        {p.seqNoteMaxParam, "seq_note_max"},
        {p.seqVelocityMinParam, "seq_velocity_min"},
        {p.seqVelocityMaxParam, "seq_velocity_max"},
        {p.seqPitchModParam, "seq_pitch_mod"},
        {p.seq1LengthParam, "seq1_length"},
        {p.seq2LengthParam, "seq2_length"},
        {p.seq1DirectionParam, "seq1_direction"},
        {p.seq2DirectionParam, "seq2_direction"},
        {p.seq1AssignOscParam, "seq1_assign_osc"},
        {p.seq1AssignSub1Param, "seq1_assign_sub1"},
        {p.seq1AssignSub2Param, "seq1_assign_sub2"},
        {p.seq2AssignOscParam, "seq2_assign_osc"},
        {p.seq2AssignSub1Param, "seq2_assign_sub1"},
        {p.seq2AssignSub2Param, "seq2_assign_sub2"},
        {p.lfoModeParam, "lfo_mode"},
        {p.shRateParam, "sh_rate"},
        {p.shSyncParam, "sh_sync"},
        {p.shSlewParam, "sh_slew"},
        {p.sh2RateParam, "sh2_rate"},
        {p.sh2SyncParam, "sh2_sync"},
        {p.sh2SlewParam, "sh2_slew"},
        {p.shLoopParam, "sh_loop"},
        {p.sh2LoopParam, "sh2_loop"},
        {p.shLoopLengthParam, "sh_loop_length"},
        {p.sh2LoopLengthParam, "sh2_loop_length"},
        {p.vcaLpgBlendParam, "vca_lpg_blend"},
        {p.lpgMaterialParam, "lpg_material"},
        {p.trigRepeatParam, "trig_repeat"},
        {p.trigRepeatRateParam, "trig_repeat_rate"},
        {p.trigBurstParam, "trig_burst"},
        {p.trigBurstCountParam, "trig_burst_count"},
        {p.trigBurstRateParam, "trig_burst_rate"},
        {p.trigFlamParam, "trig_flam"},
        {p.trigFlamTimeParam, "trig_flam_time"},
        {p.trigFlamLevelParam, "trig_flam_level"},
        {p.trigEchoParam, "trig_echo"},
        {p.trigEchoTimeParam, "trig_echo_time"},
        {p.trigEchoFeedbackParam, "trig_echo_feedback"},
    };

    for (int n = 1; n <= 8; ++n)
    {
        const juce::String number (n);
        const auto i = static_cast<size_t> (n - 1);
        handles.push_back ({p.seqProbabilityParams[i], "seq_probability" + number});
        handles.push_back ({p.seqRatchetParams[i], "seq_ratchet" + number});
        handles.push_back ({p.seqSlideParams[i], "seq_slide" + number});
        handles.push_back ({p.seq1StepParams[i], "seq1_step" + number});
        handles.push_back ({p.seq2StepParams[i], "seq2_step" + number});
        handles.push_back ({p.rhythmDivisionParams[i], "rhythm" + number + "_division"});
        handles.push_back ({p.rhythmToSeq1Params[i], "rhythm" + number + "_to_seq1"});
        handles.push_back ({p.rhythmToSeq2Params[i], "rhythm" + number + "_to_seq2"});
        handles.push_back ({p.patchSourceParams[i], "patch" + number + "_source"});
        handles.push_back ({p.patchDestinationParams[i], "patch" + number + "_destination"});
        handles.push_back ({p.patchAmountParams[i], "patch" + number + "_amount"});
    }

    for (int n = 1; n <= 4; ++n)
    {
        const juce::String number (n);
        const auto i = static_cast<size_t> (n - 1);
        handles.push_back ({p.lfoRateParams[i], "lfo" + number + "_rate"});
        handles.push_back ({p.lfoSyncParams[i], "lfo" + number + "_sync"});
        handles.push_back ({p.lfoWaveParams[i], "lfo" + number + "_wave"});
    }

    ASSERT_EQ (handles.size(), 173u);
    for (const auto& [handle, id] : handles)
    {
        ASSERT_NE (handle, nullptr) << id;
        EXPECT_EQ (handle->getParameterID(), id);
    }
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
    EXPECT_EQ (textOf ("lpg_material", processor.lpgMaterialParam->getIndex()), "Wood");
}

TEST_F (ParameterSurface, RangePairEndsCannotCross)
{
    auto toEnd = [] (juce::AudioParameterInt* p, float normalised)
    {
        p->setValueNotifyingHost (normalised);
        return p->get();
    };

    EXPECT_EQ (toEnd (processor.seqNoteMinParam, 1.0f), 59);
    EXPECT_EQ (toEnd (processor.seqNoteMaxParam, 0.0f), -59);
    EXPECT_EQ (toEnd (processor.seqVelocityMinParam, 1.0f), 126);
    EXPECT_EQ (toEnd (processor.seqVelocityMaxParam, 0.0f), 2);
}
