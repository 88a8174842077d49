#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hosting
{
// Finds a hosted plug-in's parameters by the plug-in's own string ids and sets them
// from values in the parameter's plain units, as the plug-in displays them. A VST3 host
// sees only a number per parameter: for a JUCE plug-in it is a hash of the string id,
// so a string id can be checked but a number cannot be turned back into one. Values
// outside the parameter's range or that its text conversion cannot read are rejected,
// never clamped.
struct ParameterAccess
{
    // The number JUCE's VST3 wrapper publishes for a parameter's string id.
    static juce::uint32 vst3IdForParameterId (const juce::String& parameterId);
    static juce::uint32 vst3IdOf (const juce::AudioProcessorParameter& parameter);

    // Takes a string id or the decimal VST3 number of a parameter.
    static juce::AudioProcessorParameter* find (juce::AudioProcessor& plugin, const juce::String& id);

    // Non-automatable parameters, such as the proxies for MIDI controllers that JUCE's
    // VST3 wrapper adds, are hidden from users in a DAW.
    static bool isHidden (const juce::AudioProcessorParameter& parameter);

    struct Conversion
    {
        bool ok = false;
        float normalisedValue = 0.0f;
        juce::String error; // what is wrong with the value (the caller names the parameter)
    };

    // Plain value to normalised: a number in the parameter's units (the unit itself may
    // follow), a choice by its text or index, a switch as 0/1/true/false/on/off/yes/no.
    static Conversion toNormalised (const juce::AudioProcessorParameter& parameter, const juce::String& plainValue);

    // Sets the value as a host's automation would; returns the error, empty on success.
    static juce::String setPlainValue (juce::AudioProcessorParameter& parameter, const juce::String& plainValue);

    static juce::String textFor (const juce::AudioProcessorParameter& parameter, float normalisedValue);
};
} // namespace hosting
