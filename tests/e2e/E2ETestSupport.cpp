/*
 * Helpers for end-to-end tests that load the built bundle through the hosting tools, look up and
 * set its parameters, randomise them, render audio offline and drive the message loop for
 * on-screen windows. Lookups report trouble with ADD_FAILURE, which does not stop the test, and
 * return null or false, so each caller decides with an ASSERT whether to go on. randomise builds
 * on ornexParameters and setPlainValue; settle and showOnScreen build on runMessageLoop.
 */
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

    // A non-fatal failure: the caller gets null and stops with its own ASSERT_NE.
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

    // True only when the parameter took the value without an error.
    return error.isEmpty();
}

juce::MemoryBlock withoutTrailer (const juce::MemoryBlock& componentState)
{
    // The state must hold at least the trailer's bytes, since the subtraction is unsigned.
    return {componentState.getData(), componentState.getSize() - wrapperTrailerBytes};
}

std::vector<juce::AudioProcessorParameter*> ornexParameters (juce::AudioProcessor& plugin)
{
    const auto all = plugin.getParameters();
    // The cap keeps the range inside the host's list when it holds fewer parameters than the table
    // counts.
    return {all.begin(), all.begin() + juce::jmin (numOrnexParameters, all.size())};
}

void randomise (juce::AudioProcessor& plugin, juce::Random& random)
{
    for (auto* parameter : ornexParameters (plugin))
        parameter->setValueNotifyingHost (random.nextFloat());

    for (int n = 1; n <= 8; ++n)
    {
        // nextInt (14) gives 0..13, and 12 and 13 are shifted by 4 to 16 and 17.
        const auto source = random.nextInt (14); // 0..11, then 16..17: skips 12..15
        setPlainValue (plugin, "patch" + juce::String (n) + "_source",
                       juce::String (source < 12 ? source : source + 4));
        // nextInt (37) gives 0..36, and 20..36 are shifted to 24..40.
        const auto destination = random.nextInt (37); // 0..19, then 24..40: skips 20..23
        setPlainValue (plugin, "patch" + juce::String (n) + "_destination",
                       juce::String (destination < 20 ? destination : destination + 4));
    }
    // The range's end is exclusive, so the minimum is -60..58 and the maximum's range noteMin +
    // 1..60 is never empty; the velocities likewise give 1..126 and a maximum above it up to 127.
    const auto noteMin = random.nextInt ({-60, 59});
    setPlainValue (plugin, "seq_note_min", juce::String (noteMin));
    setPlainValue (plugin, "seq_note_max", juce::String (random.nextInt ({noteMin + 1, 61})));
    const auto velocityMin = random.nextInt ({1, 127});
    setPlainValue (plugin, "seq_velocity_min", juce::String (velocityMin));
    setPlainValue (plugin, "seq_velocity_max", juce::String (random.nextInt ({velocityMin + 1, 128})));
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

void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void settle (juce::Component& window)
{
    auto bounds = window.getBounds();
    // Ends after three 50 ms rounds in a row with unchanged bounds, since any change resets the
    // count, or after 40 rounds, about two seconds.
    for (int unchanged = 0, round = 0; unchanged < 3 && round < 40; ++round)
    {
        runMessageLoop (50);
        unchanged = window.getBounds() == bounds ? unchanged + 1 : 0;
        bounds = window.getBounds();
    }
}

void showOnScreen (juce::AudioProcessorEditor& window, juce::Point<int> topLeft)
{
    // Placed first, so the top-level window it gets on the desktop opens at that corner.
    window.setTopLeftPosition (topLeft);
    window.addToDesktop (0);
    window.setVisible (true);
}
} // namespace e2e
