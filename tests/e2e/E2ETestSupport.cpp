#include "E2ETestSupport.h"

namespace e2e
{
juce::File getBuiltBundle()
{
    return juce::File (ORNEX_VST3_BUNDLE);
}

std::unique_ptr<juce::AudioPluginInstance> loadOrnex (double sampleRate, int blockSize)
{
    auto loaded = hosting::PluginLoader::load (getBuiltBundle(), sampleRate, blockSize);

    if (loaded.instance == nullptr)
        ADD_FAILURE() << loaded.error;

    return std::move (loaded.instance);
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& id)
{
    auto* parameter = hosting::ParameterAccess::find (plugin, id);

    if (parameter == nullptr)
        ADD_FAILURE() << "the plug-in has no parameter \"" << id << "\"";

    return parameter;
}

bool setPlainValue (juce::AudioProcessor& plugin, const juce::String& id, const juce::String& plainValue)
{
    auto* parameter = findParameter (plugin, id);

    if (parameter == nullptr)
        return false;

    const auto error = hosting::ParameterAccess::setPlainValue (*parameter, plainValue);

    if (error.isNotEmpty())
        ADD_FAILURE() << id << " = " << plainValue << ": " << error;

    return error.isEmpty();
}

juce::MidiBuffer noteAt (int noteNumber, int velocity, int onSample, int offSample)
{
    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, noteNumber, (juce::uint8)velocity), onSample);
    events.addEvent (juce::MidiMessage::noteOff (1, noteNumber), offSample);
    return events;
}

juce::AudioBuffer<float> render (juce::AudioProcessor& plugin, double sampleRate, int blockSize, int numSamples,
                                 const juce::MidiBuffer& events, Transport transport)
{
    hosting::OfflineRenderer renderer (plugin, sampleRate, blockSize);
    renderer.playHead.bpm = transport.bpm;
    renderer.playHead.playing = transport.playing;
    renderer.addMidiEvents (events);
    return renderer.render (numSamples);
}

} // namespace e2e
