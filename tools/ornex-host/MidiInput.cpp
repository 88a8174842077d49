/*
 * Turns MIDI into events at sample positions for a render. The file reader and the note builder
 * both convert seconds to samples by rounding, so both place events the same way.
 */
#include "MidiInput.h"

#include <cmath>

namespace
{
// Rounds to the nearest sample, so 0.25 s at 48000 Hz gives 12000.
juce::int64 toSample (double seconds, double sampleRate)
{
    return (juce::int64)std::llround (seconds * sampleRate);
}
} // namespace

juce::String MidiInput::readMidiFile (const juce::File& file, double sampleRate, juce::int64 endSample,
                                      juce::MidiBuffer& events)
{
    if (!file.existsAsFile())
        return "cannot read MIDI file " + file.getFullPathName() + ": no such file";

    juce::FileInputStream stream (file);

    if (stream.failedToOpen())
        return "cannot read MIDI file " + file.getFullPathName() + ": " + stream.getStatus().getErrorMessage();

    juce::MidiFile midiFile;

    if (!midiFile.readFrom (stream))
        return "cannot read MIDI file " + file.getFullPathName() + ": not a standard MIDI file";

    // Uses the file's own tempo map, so the render's --tempo never moves these events.
    midiFile.convertTimestampTicksToSeconds();

    for (int track = 0; track < midiFile.getNumTracks(); ++track)
    {
        for (const auto* event : *midiFile.getTrack (track))
        {
            const auto& message = event->message;
            const auto sample = toSample (message.getTimeStamp(), sampleRate);

            // Meta events are skipped. Events that land before sample 0, or at or after endSample,
            // are dropped.
            if (!message.isMetaEvent() && sample >= 0 && sample < endSample)
                events.addEvent (message, (int)sample);
        }
    }

    return {};
}

juce::MidiBuffer MidiInput::fromNotes (const std::vector<Invocation::Note>& notes, double sampleRate,
                                       juce::int64 endSample)
{
    constexpr int channel = 1;
    juce::MidiBuffer events;

    // Note-offs go in first: at a shared sample a note ends before the next one starts.
    for (const auto& note : notes)
    {
        const auto start = toSample (note.startSeconds, sampleRate);
        // Every note is at least one sample long, so a zero length, or one that rounds to zero,
        // still ends after it starts. A note-off at or past endSample is left out, so that note
        // sounds until the render ends.
        const auto end = std::max (start + 1, toSample (note.startSeconds + note.lengthSeconds, sampleRate));

        if (end < endSample)
            events.addEvent (juce::MidiMessage::noteOff (channel, note.noteNumber), (int)end);
    }

    for (const auto& note : notes)
    {
        const auto start = toSample (note.startSeconds, sampleRate);

        if (start < endSample)
            events.addEvent (juce::MidiMessage::noteOn (channel, note.noteNumber, (juce::uint8)note.velocity),
                             (int)start);
    }

    return events;
}
