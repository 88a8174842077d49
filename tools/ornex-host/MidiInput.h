#pragma once

#include "CommandLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The MIDI a render plays, as events at sample positions from the render's start:
// read from a standard MIDI file (every track, at the file's own tempo) or built from
// notes given on the command line, on channel 1. Events at or after the end are left out.
struct MidiInput
{
    // Returns the error, empty on success.
    static juce::String readMidiFile (const juce::File& file, double sampleRate, juce::int64 endSample,
                                      juce::MidiBuffer& events);

    static juce::MidiBuffer fromNotes (const std::vector<Invocation::Note>& notes, double sampleRate,
                                       juce::int64 endSample);
};
