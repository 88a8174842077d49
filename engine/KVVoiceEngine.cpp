// The engine's life around the render loop: preparation for a sample rate, the block start,
// the full reset, the host's tempo and transport, and MIDI events.

#include "engine/KVVoiceEngine.h"

#include <cmath>

namespace
{
constexpr double defaultNoteFrequency = 261.625565; // MIDI note 60
constexpr uint32_t noiseSeed = 0x91E10DA5u;

// A host may pass a rate that is zero, negative, not a number or absurdly large; the
// engine then runs at 1 Hz (or at the cap) instead of computing NaN coefficients or
// overflowing its sample counts.
constexpr double maximumSampleRate = 1.0e6;

double usableSampleRate (double rate)
{
    if (!std::isfinite (rate) || rate < 1.0)
        return 1.0;
    return std::min (rate, maximumSampleRate);
}

// Ramp lengths follow the rate as the host passed it: a rate below 1 gives no ramp.
int rampSamples (double rate, double seconds)
{
    if (!std::isfinite (rate) || rate <= 0.0)
        return 0;
    return (int)std::floor (seconds * std::min (rate, maximumSampleRate));
}

void jumpTo (juce::SmoothedValue<float>& smoother, float value)
{
    smoother.setCurrentAndTargetValue (value);
}
} // namespace

KVVoiceEngine::KVVoiceEngine (KVEngineSharedState& sharedState) noexcept
    : shared (sharedState)
    , sampleHold1 (0x53A4D17Bu, sharedState.sampleHold[0])
    , sampleHold2 (0x9E3779B9u, sharedState.sampleHold[1])
{
    vco1.setSeed (0xA341316Cu);
    vco2.setSeed (0xC8013EA4u);
}

void KVVoiceEngine::prepare (double sampleRate, const KVEngineSettings& newSettings) noexcept
{
    settings = newSettings;
    const double sr = usableSampleRate (sampleRate);

    shared.resetHostSyncMemory();
    expectedPpqKnown = false;
    hostSampleRate = sr;

    sampleHold1.prepare (sr);
    sampleHold2.prepare (sr);
    sampleHold1.reset();
    sampleHold2.reset();

    lowPassGate.prepare (sr);

    hostPositionValid = false;
    hostIsPlaying = false;
    voiceGate.prepare (sr);
    lastVco1Sample = lastVco2Sample = lastNoiseSample = 0.0f;
    for (auto& modulation : lastDecayModulation)
        modulation = 0.0f;

    vco1.prepare (sr);
    vco2.prepare (sr);

    noiseRngState = noiseSeed;
    noiseLowpass = 0.0;

    ladderFilter.prepare (sr);
    ladderFilter.targetCutoff = settings.filterCutoff;
    ladderFilter.targetResonance = settings.filterResonance.value;
    ladderFilter.targetDrive = settings.filterDrive.value;

    tubeStage.prepare (sr);
    tubeStage.targetAmount = settings.tubeGain.value;

    const std::pair<KVEnvelopeGenerator*, double> curves[] = {
        {&vcfEnvelope, 0.92}, {&vcaEnvelope, 0.88}, {&vco1PitchEnvelope, 1.0}, {&vco2PitchEnvelope, 1.0}};
    for (const auto& [envelope, curve] : curves)
    {
        envelope->prepare (sr);
        envelope->curve = curve;
    }
    vcfEnvelope.attackTime = attackSeconds (settings.vcfAttack);
    vcaEnvelope.attackTime = attackSeconds (settings.vcaAttack);
    vco1PitchEnvelope.attackTime = shortestAttack;
    vco2PitchEnvelope.attackTime = shortestAttack;
    vcfEnvelope.decayTime = settings.vcfDecay;
    vcaEnvelope.decayTime = settings.vcaDecay;
    vco1PitchEnvelope.decayTime = settings.vco1PitchEgDecay;
    vco2PitchEnvelope.decayTime = settings.vco2PitchEgDecay;

    rhythmClock.prepare (sr);
    rhythmClock.rewind();
    clockInPreRoll = false;
    rhythmClock.setSequenceLengths (settings.seq1Length, settings.seq2Length);
    rhythmClock.setSequenceDirections (settings.seq1Direction, settings.seq2Direction);

    seqPitchOffset[0] = seqPitchOffset[1] = 0.0f;

    velocitySmoother.reset (rampSamples (sampleRate, 0.005));
    stepTrigger.prepare (sr);

    clearTriggerQueue();
    jumpTo (velocitySmoother, 1.0f);

    const int levelRamp = rampSamples (sampleRate, 0.02);
    const std::pair<juce::SmoothedValue<float>*, float> levels[] = {
        {&vco1LevelSmoother, settings.vco1Main.value},
        {&vco1PitchEgAmountSmoother, settings.vco1PitchEgAmount},
        {&noiseLevelSmoother, settings.noiseLevel.value},
        {&vco2LevelSmoother, settings.vco2Main.value},
        {&vco2PitchEgAmountSmoother, settings.vco2PitchEgAmount},
        {&fmAmountSmoother, settings.fmAmount},
        {&masterVolumeSmoother, settings.masterVolume},
        {&lpgBlendSmoother, settings.vcaLpgBlend},
    };
    for (const auto& [smoother, value] : levels)
    {
        smoother->reset (levelRamp);
        jumpTo (*smoother, value);
    }
}

void KVVoiceEngine::beginBlock (const KVEngineSettings& newSettings) noexcept
{
    shared.tubeGlowLevel.exchange (shared.tubeGlowLevel.load() * 0.72f);

    // The step shown last is re-selected under the new values (length, pitch routing,
    // step values).
    settings = newSettings;
    selectSequencerStep (currentStep);

    rhythmClock.setSequenceLengths (settings.seq1Length, settings.seq2Length);
    rhythmClock.setSequenceDirections (settings.seq1Direction, settings.seq2Direction);
}

void KVVoiceEngine::reset() noexcept
{
    voiceGate.reset();
    stepTrigger.restart();
    clearTriggerQueue();
    sampleHold1.reset();
    sampleHold2.reset();

    lowPassGate.reset();
    jumpTo (lpgBlendSmoother, settings.vcaLpgBlend);

    heldNote = -1;
    noteFrequency = defaultNoteFrequency;
    lastNote = 60;
    noteVelocity = 1.0f;
    modWheel = 0.0f;

    shared.seqAdvanceRequest[0].exchange (false);
    shared.seqAdvanceRequest[1].exchange (false);

    lastVco1Sample = lastVco2Sample = lastNoiseSample = 0.0f;
    seqPitchOffset[0] = seqPitchOffset[1] = 0.0f;
    seqPitchValue = 0.0f;
    for (auto& modulation : lastDecayModulation)
        modulation = 0.0f;

    rhythmClock.rewind();
    clockInPreRoll = false;
    selectSequencerStep (rhythmClock.currentStep[0]);

    for (auto* envelope : {&vcfEnvelope, &vcaEnvelope, &vco1PitchEnvelope, &vco2PitchEnvelope})
        envelope->reset();

    noiseRngState = noiseSeed;
    noiseLowpass = 0.0;

    tubeStage.reset();
    jumpTo (velocitySmoother, 1.0f);

    shared.resetHostSyncMemory();
    expectedPpqKnown = false;

    shared.sequencerRestartRequest.exchange (true);
}

void KVVoiceEngine::syncToHost (const KVHostPosition* position, int numSamples) noexcept
{
    hostPositionValid = false;
    hostIsPlaying = false;
    blockStartPpq = 0.0;
    ppqPerSample = 0.0;
    effectiveBpm = settings.manualTempo;
    shared.hostPlaying.exchange (false);

    if (!shared.dawSync.load() || position == nullptr)
        return;

    const bool playing = position->playing;

    // A tempo that is not a number counts as no tempo at all.
    double bpm = settings.manualTempo;
    if (position->hasTempo && !std::isnan (position->bpm))
        bpm = position->bpm;
    bpm = bpm < 20.0 ? 20.0 : std::min (bpm, 3000.0);
    if (std::isnan (bpm))
        bpm = 120.0;

    shared.hostBpm.exchange ((float)bpm);
    shared.hostPlaying.exchange (playing);
    effectiveBpm = bpm;
    hostIsPlaying = playing;

    if (!position->hasPpq || !std::isfinite (position->ppq))
        return;

    const double ppq = position->ppq;
    hostPositionValid = true;
    blockStartPpq = ppq;
    ppqPerSample = bpm / 60.0 / hostSampleRate;

    if (playing)
    {
        // The expected position has a flag of its own: during a pre-roll it is negative
        // and a jump there must be noticed too.
        const bool jumped = expectedPpqKnown && std::abs (ppq - shared.expectedPpq.load()) > 0.01;
        if (!shared.syncEstablished.load() || jumped)
        {
            // The probability generator, the flam queue and the envelopes run on.
            seekClockToHost (ppq);
            stepTrigger.interrupt();
            selectSequencerStep (rhythmClock.currentStep[0]);
            releaseTriggerGate();
        }

        shared.syncEstablished.exchange (true);
        shared.expectedPpq.exchange (ppq + ppqPerSample * numSamples);
        expectedPpqKnown = true;
        return;
    }

    if (shared.syncEstablished.load())
        rewindOnHostStop();
    shared.resetHostSyncMemory();
    expectedPpqKnown = false;
}

void KVVoiceEngine::rewindOnHostStop() noexcept
{
    rhythmClock.rewind();
    clockInPreRoll = false;
    stepTrigger.restart();
    clearTriggerQueue();
    selectSequencerStep (rhythmClock.currentStep[0]);
    releaseTriggerGate();
}

void KVVoiceEngine::handleMidiEvent (const uint8_t* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 1)
        return;

    const int status = data[0] >> 4;
    const int first = numBytes > 1 ? (data[1] & 0x7f) : -1;
    const int second = numBytes > 2 ? (data[2] & 0x7f) : -1;
    if (first < 0 || second < 0)
        return;

    const auto releaseHeldNote = [this]
    {
        voiceGate.noteHeld = false;
        updateGate();
        heldNote = -1;
    };

    if (status == 0x9 && second > 0)
    {
        const float velocity = (float)second * (1.0f / 127.0f);
        heldNote = lastNote = first;
        noteVelocity = juce::jlimit (0.0f, 1.0f, velocity);
        noteFrequency = 440.0 * std::pow (2.0, (first - 69) / 12.0);
        velocitySmoother.setTargetValue (0.9f * velocity);
        hitLevel = 1.0f;
        voiceGate.noteHeld = true;
        updateGate();
        // The note lands before its sample is rendered, and that sample already counts the
        // queue down once: one tick more keeps the flam its full delay after the note.
        scheduleFlam (1);
    }
    else if (status == 0x8 || status == 0x9)
    {
        if (first == heldNote)
            releaseHeldNote();
    }
    else if (status == 0xB)
    {
        if (first == 1)
            modWheel = juce::jlimit (0.0f, 1.0f, (float)second / 127.0f);
        else if (first == 120 || first == 123)
            releaseHeldNote();
    }
}
