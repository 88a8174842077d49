/*
 * Implements the offline transport. prepare sets the rate and returns to position 0. jumpTo keeps
 * the beat position and the sample count consistent at the current tempo. advance moves both on by
 * one block while playing and wraps at the loop end. getPosition reports the state to a plug-in.
 */
#include "tools/hosting/OfflinePlayHead.h"

#include <cmath>

namespace hosting
{
void OfflinePlayHead::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    jumpTo (0.0);
}

void OfflinePlayHead::setLoop (double startPpq, double endPpq)
{
    jassert (endPpq > startPpq);
    looping = true;
    loopStartPpq = startPpq;
    loopEndPpq = endPpq;
}

void OfflinePlayHead::clearLoop()
{
    looping = false;
}

void OfflinePlayHead::jumpTo (double newPpq)
{
    ppq = newPpq;
    // At 120 bpm and 48 kHz a beat is 24000 samples, so ppq 1.5 gives 36000.
    timeInSamples = (juce::int64)std::llround (newPpq * samplesPerBeat());
}

void OfflinePlayHead::advance (int numSamples)
{
    if (!playing)
        return;

    ppq += numSamples / samplesPerBeat();
    timeInSamples += numSamples;

    // A DAW wraps at the loop end between blocks; the overshoot carries into the loop.
    if (looping && ppq >= loopEndPpq)
        jumpTo (loopStartPpq + std::fmod (ppq - loopEndPpq, loopEndPpq - loopStartPpq));
}

juce::Optional<juce::AudioPlayHead::PositionInfo> OfflinePlayHead::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying (playing);
    info.setTimeInSamples (timeInSamples);
    info.setTimeInSeconds ((double)timeInSamples / sampleRate);
    info.setPpqPosition (ppq);
    // At ppq 9.5 the last bar starts at beat 8 and the bar count is 2.
    info.setPpqPositionOfLastBarStart (std::floor (ppq / beatsPerBar) * beatsPerBar);
    info.setBarCount ((juce::int64)std::floor (ppq / beatsPerBar));
    info.setTimeSignature (TimeSignature{beatsPerBar, 4});

    if (reportsTempo)
        info.setBpm (bpm);

    if (looping)
    {
        info.setIsLooping (true);
        info.setLoopPoints (LoopPoints{loopStartPpq, loopEndPpq});
    }

    return info;
}
} // namespace hosting
