/*
 * Loads a VST3 bundle through JUCE's VST3 hosting and moves the audio component's state in and out
 * of the state format JUCE's host uses. load checks the path, lists the bundle's plug-in types,
 * prefers the first instrument and creates an instance at the given rate and block size, returning
 * one error line on any failure. getComponentState unwraps the IComponent child from the XML the
 * host produces, and setComponentState wraps bytes the same way before handing them over; for
 * instances of other formats both pass the state through unchanged.
 */
#include "tools/hosting/PluginLoader.h"

namespace hosting
{
namespace
{
// JUCE's VST3 host keeps the component's and the controller's state as base64
// children of this element.
constexpr const char* hostStateTag = "VST3PluginState";
constexpr const char* componentStateTag = "IComponent";

juce::String checkBundle (const juce::File& bundle)
{
    if (!bundle.exists())
        return "bundle not found: " + bundle.getFullPathName();

    // A .vst3 bundle is a folder, so a plain file with that extension is refused too.
    if (!bundle.hasFileExtension (".vst3") || !bundle.isDirectory())
        return "not a VST3 bundle (expected a folder ending in .vst3): " + bundle.getFullPathName();

    return {};
}

bool isVst3 (juce::AudioPluginInstance& instance)
{
    return instance.getPluginDescription().pluginFormatName == "VST3";
}
} // namespace

PluginLoader::Result PluginLoader::load (const juce::File& bundle, double sampleRate, int blockSize)
{
    if (auto problem = checkBundle (bundle); problem.isNotEmpty())
        return {nullptr, problem};

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
        return {nullptr, "no VST3 plug-in could be loaded from " + bundle.getFullPathName()};

    // Kept as the choice when no type is an instrument.
    auto* chosen = types.getFirst();

    for (auto* type : types)
    {
        if (type->isInstrument)
        {
            chosen = type;
            break;
        }
    }

    juce::String error;
    // error receives the format's own message, appended to the line returned on failure.
    auto instance = format.createInstanceFromDescription (*chosen, sampleRate, blockSize, error);

    if (instance == nullptr)
        return {nullptr, "could not create the plug-in " + chosen->name + " from " + bundle.getFullPathName() +
                             (error.isNotEmpty() ? ": " + error : juce::String())};

    return {std::move (instance), {}};
}

juce::MemoryBlock PluginLoader::getComponentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);

    if (!isVst3 (instance))
        return hostState;

    juce::MemoryBlock component;

    // If the host state is not XML or has no IComponent child, the returned block is empty.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize()))
        if (auto* child = xml->getChildByName (componentStateTag))
            component.fromBase64Encoding (child->getAllSubText());

    return component;
}

void PluginLoader::setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    if (!isVst3 (instance))
    {
        instance.setStateInformation (state.getData(), (int)state.getSize());
        return;
    }

    // The wrapper carries only the IComponent child; no controller state is supplied here.
    juce::XmlElement hostState (hostStateTag);
    hostState.createNewChildElement (componentStateTag)->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (hostState, wrapped);
    instance.setStateInformation (wrapped.getData(), (int)wrapped.getSize());
}
} // namespace hosting
