/*
 * Connects the processor to its host: the constructor creates the parameters and sets them from
 * the snapshot's defaults, state saving and loading go to KVProcessorState, and the plug-in
 * accepts only a mono or stereo output.
 */
#include "processor/KVQuorbelAudioProcessor.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "platform/KVXConnection.h"
#include "processor/KVProcessorState.h"

#include <limits>

KVQuorbelAudioProcessor::KVQuorbelAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Must come before the push, which sets the parameters through the handles this fills.
    createParameters();

    // The snapshot starts at the defaults, so this leaves every parameter at its default.
    pushParameterSnapshot();

    // From the first instance on, not only once an editor opens.
    KVXConnection::absorbIfConnected();
}

KVQuorbelAudioProcessor::~KVQuorbelAudioProcessor() = default;

double KVQuorbelAudioProcessor::getTailLengthSeconds() const
{
    // An infinite tail tells the host that output can go on without input.
    return std::numeric_limits<double>::infinity();
}

juce::AudioProcessorEditor* KVQuorbelAudioProcessor::createEditor()
{
    return new KVQuorbelAudioProcessorEditor (*this);
}

void KVQuorbelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The write pulls the parameters first, so the blob holds the values the host last set.
    KVProcessorState::write (*this, destData);
}

void KVQuorbelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A blob shorter than its first block leaves every parameter and the snapshot as they were.
    KVProcessorState::read (*this, data, sizeInBytes);
}

bool KVQuorbelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    // Any other main output layout is refused.
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KVQuorbelAudioProcessor();
}
