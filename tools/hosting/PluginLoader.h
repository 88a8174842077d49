#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hosting
{
// Loads a plug-in from a VST3 bundle the way a DAW does, through JUCE's VST3 hosting,
// and reads or writes the state of its audio component. It hosts one VST3 bundle at a
// time on the message thread; it does not scan folders or host other formats.
class PluginLoader
{
public:
    struct Result
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::String error; // one line naming the problem when instance is null
    };

    // Takes the bundle's first instrument (or its first plug-in when none is an instrument).
    static Result load (const juce::File& bundle, double sampleRate, int blockSize);

    // The bytes a DAW stores for the plug-in: its audio component's state (for a JUCE
    // plug-in, the processor's state followed by the wrapper's own trailer).
    static juce::MemoryBlock getComponentState (juce::AudioPluginInstance& instance);

    // Hands bytes to the audio component as a DAW restoring a project does, then lets the
    // controller and the hosted parameters catch up with them.
    static void setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);
};
} // namespace hosting
