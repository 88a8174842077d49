// What a host finds in a freshly created processor.

#include "processor/KVQuorbelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

// The tail length is positive infinity: std::isinf alone would also accept minus infinity, so the
// next check pins the sign.
TEST (ProcessorConstruction, DeclaresOneStereoOutputBusAndNoInput)
{
    KVQuorbelAudioProcessor processor;
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBusCount (true), 0);
    // Only valid after the bus count of 1 checked above; the name is compared as a juce::String
    // against the literal.
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_TRUE (std::isinf (processor.getTailLengthSeconds()));
    EXPECT_GT (processor.getTailLengthSeconds(), 0.0);
}

TEST (ProcessorConstruction, AcceptsMonoOrStereoOutputOnly)
{
    KVQuorbelAudioProcessor processor;

    // Each case builds a layout with one output bus of the given set and no input bus, which
    // matches what the processor declares; the name is streamed into the failure message so a
    // failing row can be told apart.
    const struct
    {
        const char* name;
        juce::AudioChannelSet output;
        bool supported;
    } cases[] = {
        {"mono", juce::AudioChannelSet::mono(), true},
        {"stereo", juce::AudioChannelSet::stereo(), true},
        {"5.1", juce::AudioChannelSet::create5point1(), false},
        {"quadraphonic", juce::AudioChannelSet::quadraphonic(), false},
        {"disabled", juce::AudioChannelSet::disabled(), false},
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (c.output);
        // Only asks whether the layout would be accepted; it does not change the processor's
        // buses.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.name;
    }

    juce::AudioProcessor::BusesLayout mono;
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // Unlike the check above, setBusesLayout applies the layout, so the output channel count drops
    // from 2 to 1.
    EXPECT_TRUE (processor.setBusesLayout (mono));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
}

TEST (ProcessorConstruction, PresentsItselfAsAMidiInstrumentWithOneProgram)
{
    KVQuorbelAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "ORNEX");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // An index past the single program yields an empty name rather than "Default".
    EXPECT_TRUE (processor.getProgramName (5).isEmpty());
}

TEST (ProcessorConstruction, StartsWithNoPendingRequestAndQuietDisplays)
{
    KVQuorbelAudioProcessor processor;
    // The flags and values are atomics read with load(); a fresh snapshot has no request pending
    // on either sequencer.
    EXPECT_FALSE (processor.getSnapshot().sequencerRestartRequest.load());
    EXPECT_FALSE (processor.getSnapshot().engineResetRequest.load());
    EXPECT_FALSE (processor.getSnapshot().seqAdvanceRequest[0].load());
    EXPECT_FALSE (processor.getSnapshot().seqAdvanceRequest[1].load());
    EXPECT_FALSE (processor.getSnapshot().syncEstablished.load());
    // The expected position starts at -1.0 and sync is not yet established.
    EXPECT_EQ (processor.getSnapshot().expectedPpq.load(), -1.0);
    EXPECT_TRUE (processor.getSnapshot().getDawSync());
    EXPECT_FALSE (processor.getSnapshot().getHostPlaying());
    EXPECT_EQ (processor.getSnapshot().getHostBpm(), 120.0f);
    EXPECT_EQ (processor.getSnapshot().tubeGlowLevel.load(), 0.0f);
    EXPECT_EQ (processor.getSnapshot().getSeq1DisplayedStep(), 0);
    EXPECT_EQ (processor.getSnapshot().getSeq2DisplayedStep(), 0);
    // Pulse counts are checked for indices 0 to 7.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (processor.getSnapshot().getRhythmPulseCount (i), 0);
    EXPECT_EQ (processor.getSnapshot().getShLoopLength(), 8);
    EXPECT_EQ (processor.getSnapshot().getSh2LoopLength(), 8);
    EXPECT_TRUE (processor.getCurrentPresetName().isEmpty());
}

TEST (ProcessorConstruction, TwoInstancesAreIndependent)
{
    KVQuorbelAudioProcessor first, second;

    // Each instance owns its own parameter objects, so the typed accessors of two instances return
    // different pointers.
    EXPECT_NE (first.parameterFor<KVParam::filterCutoff>(), second.parameterFor<KVParam::filterCutoff>());
    // The map keyed by parameter ID and the typed accessor reach the same object.
    EXPECT_EQ (second.parameterMap.at ("filter_cutoff"), second.parameterFor<KVParam::filterCutoff>());

    // Set in plain units (440) and read back through the snapshot straight away, with no
    // processBlock in between.
    first.setParameterById ("filter_cutoff", 440.0f);
    first.setCurrentPresetName ("First");
    first.getSnapshot().requestSequencerRestart();

    EXPECT_EQ (first.getSnapshot().getFilterCutoff(), 440.0f);
    // 7000 is the untouched default, read both from the snapshot and from the parameter itself.
    EXPECT_EQ (second.getSnapshot().getFilterCutoff(), 7000.0f);
    EXPECT_EQ (second.parameterFor<KVParam::filterCutoff>()->get(), 7000.0f);
    EXPECT_TRUE (second.getCurrentPresetName().isEmpty());
    EXPECT_FALSE (second.getSnapshot().sequencerRestartRequest.load());
}
