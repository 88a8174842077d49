/*
 * Builds a blob by setting a fresh processor's cutoff and preset name, then saving its state.
 */
#include "support/PresetBlob.h"
#include "processor/KVQuorbelAudioProcessor.h"

juce::MemoryBlock presetBlob (float cutoff, const juce::String& name)
{
    KVQuorbelAudioProcessor processor;
    processor.setParameterById ("filter_cutoff", cutoff);
    processor.setCurrentPresetName (name);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}
