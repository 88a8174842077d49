// Runs the user preset store with the plug-in's own code in this process (not the hosted
// bundle), for the end-to-end preset tests. HOME decides the preset folder, as in a host.
//
//   ornex-preset-driver save-as <state file> <name>   loads the state, then saves it as <name>
//   ornex-preset-driver load <name> <state file>      loads preset <name>, then writes the state
//
// The exit code is 0 when the store did the action; its message, if any, goes to stderr.

#include "presets/KVUserPresetStore.h"
#include "processor/KVQuorbelAudioProcessor.h"

#include <iostream>

namespace
{
int finish (const KVPresetResult& result)
{
    if (!result.message.isEmpty())
        std::cerr << result.message.title << ": " << result.message.text << "\n";
    return result.outcome == KVPresetResult::Outcome::done ? 0 : 1;
}

int saveAs (const juce::File& stateFile, const juce::String& name)
{
    juce::MemoryBlock state;
    if (!stateFile.loadFileAsData (state))
        return 2;

    KVQuorbelAudioProcessor processor;
    processor.setStateInformation (state.getData(), (int)state.getSize());
    KVUserPresetStore store (processor);
    return finish (store.saveAs (name));
}

int load (const juce::String& name, const juce::File& stateFile)
{
    KVQuorbelAudioProcessor processor;
    KVUserPresetStore store (processor);
    const auto index = store.getNames().indexOf (name);
    if (index < 0)
        return 2;

    const auto result = store.load (index);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    if (!stateFile.replaceWithData (state.getData(), state.getSize()))
        return 2;
    return finish (result);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::StringArray arguments (argv + 1, argc - 1);

    if (arguments.size() == 3 && arguments[0] == "save-as")
        return saveAs (juce::File (arguments[1]), arguments[2]);
    if (arguments.size() == 3 && arguments[0] == "load")
        return load (arguments[1], juce::File (arguments[2]));

    std::cerr << "usage: ornex-preset-driver save-as <state file> <name> | load <name> <state file>\n";
    return 2;
}
