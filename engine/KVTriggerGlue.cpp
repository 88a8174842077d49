// The processor's hit paths: the gate that MIDI notes and hits share, the envelope
// retrigger they all go through, ratchet sub-hits, and the flam queue with its
// patch-bay-modulated delay. Only the flam is ever queued.

#include "processor/KVQuorbelAudioProcessor.h"

void KVQuorbelAudioProcessor::retriggerEnvelopes()
{
    // Every hit path ends here, so all four envelopes restart together.
    vcfEnvelope.retrigger();
    vcaEnvelope.retrigger();
    vco1PitchEnvelope.retrigger();
    vco2PitchEnvelope.retrigger();
}

void KVQuorbelAudioProcessor::updateGate()
{
    // The gate only reports when a hit opens; the processor does the retrigger itself.
    if (voiceGate.update())
        retriggerEnvelopes();
}

void KVQuorbelAudioProcessor::triggerGate (double bpm, int division)
{
    if (voiceGate.openTriggerGate (bpm, division))
        retriggerEnvelopes();
}

void KVQuorbelAudioProcessor::releaseTriggerGate()
{
    if (voiceGate.releaseTriggerGate())
        retriggerEnvelopes();
}

void KVQuorbelAudioProcessor::tickRatchet()
{
    if (stepTrigger.tickRatchet())
    {
        // A ratchet sub-hit always sounds at full level, whatever level the step's main hit had.
        hitLevel = 1.0f;
        triggerGate (effectiveBpm, 1);
    }
}

void KVQuorbelAudioProcessor::tickTriggerGate()
{
    if (voiceGate.tick())
        retriggerEnvelopes();
}

void KVQuorbelAudioProcessor::clearTriggerQueue()
{
    triggerQueue.clear();
    // A cleared queue must leave no flam level behind for the next hit.
    hitLevel = 1.0f;
}

void KVQuorbelAudioProcessor::tickTriggerQueue (double bpm)
{
    // Each hit that comes due fires with the tempo of the tick that releases it.
    triggerQueue.tick ([this, bpm] (float level) { fireTrigger (bpm, level); });
}

void KVQuorbelAudioProcessor::fireTrigger (double bpm, float level)
{
    // The floor of 0.02 matches the queue's minimum level.
    hitLevel = juce::jlimit (0.02f, 1.0f, level);
    if (voiceGate.fireQueuedHit (bpm))
        retriggerEnvelopes();
}

void KVQuorbelAudioProcessor::scheduleFlam (int extraTicks)
{
    // With the flam off, nothing is queued and no patch evaluation is done.
    if (!trigFlam.load())
        return;

    KVPatchDestinationValues sums;
    // The patch bay is evaluated at this moment, so "Flam Time" modulation uses the current source
    // values.
    evaluatePatchBay (sums, currentPatchSources(), currentPatchCables());

    const int delay = flamDelaySamples (trigFlamTime.load(), sums[KVPatchDestination::flamTime], hostSampleRate);
    // extraTicks lengthens the flam delay; enqueue still holds the delay to at least one tick.
    triggerQueue.enqueue (delay + extraTicks, flamHitLevel (trigFlamLevel.load()));
}

KVPatchCables KVQuorbelAudioProcessor::currentPatchCables() const
{
    KVPatchCables cables;
    for (size_t c = 0; c < (size_t)numPatchCables; ++c)
    {
        cables.source[c] = patchSource[c].load();
        cables.destination[c] = patchDestination[c].load();
        cables.amount[c] = patchAmount[c].load();
    }
    return cables;
}

KVPatchSourceValues KVQuorbelAudioProcessor::currentPatchSources() const
{
    KVPatchSourceInputs in;
    in.seqPitchValue = seqPitchValue;
    in.noteVelocity = noteVelocity;
    in.stepVelocity = stepVelocity;
    in.vcfEnvelope = (float)vcfEnvelope.output;
    in.vcaEnvelope = (float)vcaEnvelope.output;
    in.vco1PitchEnvelope = (float)vco1PitchEnvelope.output;
    in.vco2PitchEnvelope = (float)vco2PitchEnvelope.output;
    in.lastVco1Sample = lastVco1Sample;
    in.lastVco2Sample = lastVco2Sample;
    in.lastNoiseSample = lastNoiseSample;
    in.gateActive = voiceGate.gateActive;
    in.lastNote = lastNote;
    in.modWheel = modWheel;
    // The patch bay sees the slewed outputs, the values processSample last returned.
    in.sampleHold1 = sampleHold1.slewedValue;
    in.sampleHold2 = sampleHold2.slewedValue;
    return buildPatchSources (in);
}
