// The engine's hit paths: the gate that MIDI notes and hits share, the envelope retrigger
// they all go through, ratchet sub-hits, and the flam queue with its patch-bay-modulated
// delay. Only the flam is ever queued.

#include "engine/KVVoiceEngine.h"

// Every hit path retriggers through here, and only when the voice gate reports a retrigger, so all
// four envelopes restart together on the same sample.
void KVVoiceEngine::retriggerEnvelopes() noexcept
{
    vcfEnvelope.retrigger();
    vcaEnvelope.retrigger();
    vco1PitchEnvelope.retrigger();
    vco2PitchEnvelope.retrigger();
}

void KVVoiceEngine::updateGate() noexcept
{
    if (voiceGate.update())
        retriggerEnvelopes();
}

void KVVoiceEngine::triggerGate (double bpm, int division) noexcept
{
    if (voiceGate.openTriggerGate (bpm, division))
        retriggerEnvelopes();
}

void KVVoiceEngine::releaseTriggerGate() noexcept
{
    if (voiceGate.releaseTriggerGate())
        retriggerEnvelopes();
}

void KVVoiceEngine::tickRatchet() noexcept
{
    if (stepTrigger.tickRatchet())
    {
        hitLevel = 1.0f;
        // A ratchet sub-hit always plays at full level, with division 1 and the block's effective
        // tempo.
        triggerGate (effectiveBpm, 1);
    }
}

void KVVoiceEngine::tickTriggerGate() noexcept
{
    if (voiceGate.tick())
        retriggerEnvelopes();
}

void KVVoiceEngine::clearTriggerQueue() noexcept
{
    triggerQueue.clear();
    // Clearing the queue also restores full hit level, so a dropped flam's quieter level cannot
    // carry over to the next hit.
    hitLevel = 1.0f;
}

void KVVoiceEngine::tickTriggerQueue (double bpm) noexcept
{
    triggerQueue.tick ([this, bpm] (float level) { fireTrigger (bpm, level); });
}

void KVVoiceEngine::fireTrigger (double bpm, float level) noexcept
{
    // A queued level is held between 0.02 and 1, so a flam level of 0 still sounds at 0.02.
    hitLevel = juce::jlimit (0.02f, 1.0f, level);
    if (voiceGate.fireQueuedHit (bpm))
        retriggerEnvelopes();
}

void KVVoiceEngine::scheduleFlam (int extraTicks) noexcept
{
    if (!settings.trigFlam)
        return;

    // The patch sums are evaluated once, when the hit is scheduled, so the flam-time modulation is
    // fixed for this flam and later source changes do not move it.
    KVPatchDestinationValues sums;
    const KVPatchSourceInputs sources = patchSourceInputs();
    KVPatchRouting (settings.patchCables)
        .evaluate (sums, [&] (int source) { return patchSourceValue (sources, source); });

    const int delay = flamDelaySamples (settings.trigFlamTime, sums[KVPatchDestination::flamTime], hostSampleRate);
    // A MIDI note passes extraTicks 1, so a 100-sample delay is queued as 101 ticks.
    triggerQueue.enqueue (delay + extraTicks, flamHitLevel (settings.trigFlamLevel));
}

KVPatchSourceInputs KVVoiceEngine::patchSourceInputs() const noexcept
{
    KVPatchSourceInputs in;
    in.seqPitchValue = seqPitchValue;
    in.noteVelocity = noteVelocity;
    in.stepVelocity = stepVelocity;
    // Envelope outputs are narrowed to float for the patch sources.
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
    in.sampleHold1 = sampleHold1.slewedValue;
    in.sampleHold2 = sampleHold2.slewedValue;
    return in;
}
