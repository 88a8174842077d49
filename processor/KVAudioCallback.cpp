// The host's two calls into the processor: preparation for a sample rate and the
// audio callback, with the host sync, the engine reset and the MIDI walk around them.

#include "processor/KVQuorbelAudioProcessor.h"

#include <cmath>

namespace
{
constexpr double defaultNoteFrequency = 261.625565; // MIDI note 60
constexpr juce::uint32 noiseSeed = 0x91E10DA5u;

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

void KVQuorbelAudioProcessor::connectEngine()
{
    vco1.setSeed (0xA341316Cu);
    vco2.setSeed (0xC8013EA4u);
}

void KVQuorbelAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const double sr = usableSampleRate (sampleRate);

    syncEstablished.exchange (false);
    expectedPpq.exchange (-1.0);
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
    ladderFilter.targetCutoff = juce::jlimit (20.0, 18000.0, (double)filterCutoff.load());
    ladderFilter.targetResonance = juce::jlimit (0.0, 1.0, (double)filterResonance.load());
    ladderFilter.targetDrive = juce::jlimit (0.5, 4.0, (double)filterDrive.load());

    tubeStage.prepare (sr);
    tubeStage.targetAmount = juce::jlimit (0.0, 1.0, (double)tubeGain.load());

    const std::pair<KVEnvelopeGenerator*, double> curves[] = {
        {&vcfEnvelope, 0.92}, {&vcaEnvelope, 0.88}, {&vco1PitchEnvelope, 1.0}, {&vco2PitchEnvelope, 1.0}};
    for (const auto& [envelope, curve] : curves)
    {
        envelope->prepare (sr);
        envelope->curve = curve;
    }
    vcfEnvelope.attackTime = juce::jlimit (0.00005, 5.0, (double)vcfAttack.load());
    vcaEnvelope.attackTime = juce::jlimit (0.00005, 5.0, (double)vcaAttack.load());
    vco1PitchEnvelope.attackTime = 0.00005;
    vco2PitchEnvelope.attackTime = 0.00005;
    vcfEnvelope.decayTime = juce::jlimit (0.001, 8.0, (double)vcfDecay.load());
    vcaEnvelope.decayTime = juce::jlimit (0.001, 8.0, (double)vcaDecay.load());
    vco1PitchEnvelope.decayTime = juce::jlimit (0.001, 8.0, (double)vco1PitchEgDecay.load());
    vco2PitchEnvelope.decayTime = juce::jlimit (0.001, 8.0, (double)vco2PitchEgDecay.load());

    rhythmClock.prepare (sr);
    rhythmClock.rewind();
    clockInPreRoll = false;
    rhythmClock.setSequenceLengths (seq1Length.load(), seq2Length.load());
    rhythmClock.setSequenceDirections (seq1Direction.load(), seq2Direction.load());

    seqPitchOffset[0] = seqPitchOffset[1] = 0.0f;
    updateOscillatorPitch();

    velocitySmoother.reset (rampSamples (sampleRate, 0.005));
    stepTrigger.prepare (sr);

    clearTriggerQueue();
    jumpTo (velocitySmoother, 1.0f);

    const int levelRamp = rampSamples (sampleRate, 0.02);
    const std::pair<juce::SmoothedValue<float>*, float> levels[] = {
        {&vco1LevelSmoother, vco1Main.load()},
        {&vco1PitchEgAmountSmoother, vco1Sub1Level.load()},
        {&noiseLevelSmoother, vco1Sub2Level.load()},
        {&vco2LevelSmoother, vco2Main.load()},
        {&vco2PitchEgAmountSmoother, vco2Sub1Level.load()},
        {&fmAmountSmoother, vco2Sub2Level.load()},
        {&masterVolumeSmoother, masterVolume.load()},
        {&lpgBlendSmoother, juce::jlimit (0.0f, 1.0f, vcaLpgBlend.load())},
    };
    for (const auto& [smoother, value] : levels)
    {
        smoother->reset (levelRamp);
        jumpTo (*smoother, value);
    }
}

void KVQuorbelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    tubeGlowLevel.exchange (tubeGlowLevel.load() * 0.72f);

    pullParameterSnapshot();
    selectSequencerStep (displayedStep[0].load());

    rhythmClock.setSequenceLengths (seq1Length.load(), seq2Length.load());
    rhythmClock.setSequenceDirections (seq1Direction.load(), seq2Direction.load());

    if (engineResetRequest.exchange (false))
        resetEngine();

    buffer.clear();

    const int numSamples = buffer.getNumSamples();
    syncToHost (numSamples);

    // Raw bytes only: copying a long event into a MidiMessage would allocate.
    int last = 0;
    for (const auto metadata : midi)
    {
        const int position = juce::jlimit (0, numSamples, metadata.samplePosition);
        renderSamples (buffer, last, position - last);
        handleMidiEvent (metadata.data, metadata.numBytes);
        last = position;
    }
    renderSamples (buffer, last, numSamples - last);
}

void KVQuorbelAudioProcessor::resetEngine()
{
    voiceGate.reset();
    stepTrigger.restart();
    clearTriggerQueue();
    sampleHold1.reset();
    sampleHold2.reset();

    lowPassGate.reset();
    jumpTo (lpgBlendSmoother, juce::jlimit (0.0f, 1.0f, vcaLpgBlend.load()));

    heldNote = -1;
    noteFrequency = defaultNoteFrequency;
    lastNote = 60;
    noteVelocity = 1.0f;
    modWheel = 0.0f;

    seqAdvanceRequest[0].exchange (false);
    seqAdvanceRequest[1].exchange (false);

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

    syncEstablished.exchange (false);
    expectedPpq.exchange (-1.0);
    expectedPpqKnown = false;

    updateOscillatorPitch();
    sequencerRestartRequest.exchange (true);
}

void KVQuorbelAudioProcessor::syncToHost (int numSamples)
{
    hostPositionValid = false;
    hostIsPlaying = false;
    blockStartPpq = 0.0;
    ppqPerSample = 0.0;
    effectiveBpm = manualTempo.load();
    hostPlaying.exchange (false);

    if (!dawSync.load())
        return;

    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return;

    const bool playing = position->getIsPlaying();

    // A tempo that is not a number counts as no tempo at all.
    double bpm = manualTempo.load();
    if (const auto hostTempo = position->getBpm(); hostTempo.hasValue() && !std::isnan (*hostTempo))
        bpm = *hostTempo;
    bpm = bpm < 20.0 ? 20.0 : std::min (bpm, 3000.0);
    if (std::isnan (bpm))
        bpm = 120.0;

    hostBpm.exchange ((float)bpm);
    hostPlaying.exchange (playing);
    effectiveBpm = bpm;
    hostIsPlaying = playing;

    const auto hostPpq = position->getPpqPosition();
    if (!hostPpq.hasValue() || !std::isfinite (*hostPpq))
        return;

    const double ppq = *hostPpq;
    hostPositionValid = true;
    blockStartPpq = ppq;
    ppqPerSample = bpm / 60.0 / hostSampleRate;

    if (playing)
    {
        // The expected position has a flag of its own: during a pre-roll it is negative
        // and a jump there must be noticed too.
        const bool jumped = expectedPpqKnown && std::abs (ppq - expectedPpq.load()) > 0.01;
        if (!syncEstablished.load() || jumped)
        {
            // The probability generator, the flam queue and the envelopes run on.
            seekClockToHost (ppq);
            stepTrigger.interrupt();
            selectSequencerStep (rhythmClock.currentStep[0]);
            releaseTriggerGate();
        }

        syncEstablished.exchange (true);
        expectedPpq.exchange (ppq + ppqPerSample * numSamples);
        expectedPpqKnown = true;
        return;
    }

    if (syncEstablished.load())
        rewindOnHostStop();
    syncEstablished.exchange (false);
    expectedPpq.exchange (-1.0);
    expectedPpqKnown = false;
}

void KVQuorbelAudioProcessor::rewindOnHostStop()
{
    rhythmClock.rewind();
    clockInPreRoll = false;
    stepTrigger.restart();
    clearTriggerQueue();
    selectSequencerStep (rhythmClock.currentStep[0]);
    releaseTriggerGate();
}

void KVQuorbelAudioProcessor::handleMidiEvent (const juce::uint8* data, int numBytes)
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
        updateOscillatorPitch();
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
