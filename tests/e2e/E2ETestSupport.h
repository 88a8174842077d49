#pragma once

// Helpers for end-to-end tests: they load the built ORNEX.vst3 through JUCE's VST3
// hosting as a DAW does (see tools/hosting) and drive it offline. Failures are reported
// to GoogleTest where they happen, so a test can stop with ASSERT_NE (plugin, nullptr).

#include "processor/KVParameterTable.h"
#include "processor/KVProcessorState.h"
#include "tools/hosting/OfflineRenderer.h"
#include "tools/hosting/ParameterAccess.h"
#include "tools/hosting/PluginLoader.h"
#include "support/ScopedTemporaryHome.h"
#include "support/WrapperTrailer.h"
#include "support/XScreen.h"

#include <gtest/gtest.h>
#include <vector>

namespace e2e
{
using XScreen::hasDisplay;

// Lets the host's run loop, and with it the plug-in's messages and timers, work a while.
void runMessageLoop (int milliseconds);

// Lets a host window and the plug-in's view inside it agree on a size: runs the message loop
// until the window has kept its bounds for a while (JUCE's embedding answers some changes by
// a later message).
void settle (juce::Component& window);

// Shows the editor as a host window on the screen with its top-left corner here; showing it
// attaches the plug-in's view inside it.
void showOnScreen (juce::AudioProcessorEditor& window, juce::Point<int> topLeft);

// The X connection of the host side (this program's JUCE): a plug-in's own JUCE copy keeps
// another, so an X error tells by its display whose request failed.
const void* hostXDisplay();

juce::File getBuiltBundle();

// The built bundle, prepared at this rate and block size; null (with a test failure) when it cannot load.
std::unique_ptr<juce::AudioPluginInstance> loadOrnex (double sampleRate = 48000.0, int blockSize = 512);

// The hosted parameter with this string id ("filter_cutoff"); null (with a test failure) when there is none.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& id);

// Sets a parameter from a value in its own units ("2000", "Saw", "on"), as automation
// would; false (with a test failure) when the parameter is missing or refuses the value.
bool setPlainValue (juce::AudioProcessor& plugin, const juce::String& id, const juce::String& plainValue);

// The wrapper's own bytes after the plug-in's in the state a host stores.
constexpr size_t wrapperTrailerBytes = WrapperTrailer::bytes;
// The plug-in's own parameters, counted from its table, and where the preset name starts in
// its blob, measured from the layout (plain data, no plug-in code).
constexpr int numOrnexParameters = numParameters;
constexpr size_t blobNameOffset = (size_t)KVProcessorState::fixedBytes;

// The state a host stores without the wrapper's trailer: the plug-in's own blob.
juce::MemoryBlock withoutTrailer (const juce::MemoryBlock& componentState);

// The plug-in's own parameters, which come first in the host's list, before the wrapper's
// bypass and its hidden controller proxies.
std::vector<juce::AudioProcessorParameter*> ornexParameters (juce::AudioProcessor& plugin);

// Random settings a musician could make: every parameter anywhere in its range, except that
// the cables avoid the LFO sources and destinations (held off) and the range pairs stay ordered.
void randomise (juce::AudioProcessor& plugin, juce::Random& random);

// A note-on and its note-off at exact sample positions, on channel 1.
juce::MidiBuffer noteAt (int noteNumber, int velocity, int onSample, int offSample);

struct Transport
{
    double bpm = 120.0;
    bool playing = false;
};

// Renders from the plug-in's current state: prepares it, plays the events (at sample
// positions from the start) under a play head at this tempo and transport, and
// releases it. For loops, jumps or changes between blocks use hosting::OfflineRenderer.
juce::AudioBuffer<float> render (juce::AudioProcessor& plugin, double sampleRate, int blockSize, int numSamples,
                                 const juce::MidiBuffer& events = {}, Transport transport = {});

// A fresh temporary folder that is HOME while it lives, so neither the plug-in nor a
// program the test starts can touch the real home folder.
using ::ScopedTemporaryHome;
} // namespace e2e
