// Runs the user preset store with the plug-in's own code in this process (not the hosted
// bundle), for the end-to-end preset tests. HOME decides the preset folder, as in a host.
//
//   ornex-preset-driver save-as <state file> <name>   loads the state, then saves it as <name>
//   ornex-preset-driver load <name> <state file>      loads preset <name>, then writes the state
//   ornex-preset-driver list                          prints each preset's name on a line
//
// Names are the bytes given, which need not be UTF-8. The exit code is 0 when the store did
// the action; its message, if any, goes to stderr.

#include "presets/KVUserPresetStore.h"
#include "processor/KVQuorbelAudioProcessor.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <vector>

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
    const auto& presets = store.getPresets();
    const auto found =
        std::find_if (presets.begin(), presets.end(),
                      [&name] (const auto& preset) { return KVRegularFiles::sameBytes (preset.getName(), name); });
    if (found == presets.end())
        return 2;
    const auto index = (int)(found - presets.begin());

    const auto result = store.load (index);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    if (!stateFile.replaceWithData (state.getData(), state.getSize()))
        return 2;
    return finish (result);
}

int list()
{
    KVQuorbelAudioProcessor processor;
    KVUserPresetStore store (processor);
    for (const auto& preset : store.getPresets())
        std::cout << preset.getName().toRawUTF8() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::vector<juce::String> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back (KVRegularFiles::nameFromBytes (argv[i], std::strlen (argv[i])));

    if (arguments.size() == 3 && arguments[0] == "save-as")
        return saveAs (juce::File (arguments[1]), arguments[2]);
    if (arguments.size() == 3 && arguments[0] == "load")
        return load (arguments[1], juce::File (arguments[2]));
    if (arguments.size() == 1 && arguments[0] == "list")
        return list();

    std::cerr << "usage: ornex-preset-driver save-as <state file> <name> | load <name> <state file> | list\n";
    return 2;
}
