// The engine's side of the step sequencer: which step is current, what a step does when
// the clock reaches it, restarts, manual advances, the editor's pulse counters and the
// host-synced clock's pre-roll. The clock and the step trigger only count and decide;
// this is where their results reach the voice.

#include "engine/KVVoiceEngine.h"

namespace
{
// A multiple of every step pattern's period (lengths 1..8, forward or reverse, and their
// pendulums), in quarter notes: during a host's pre-roll the clock runs this far ahead,
// so the pattern it plays there is in phase with bar 1.
constexpr double preRollShiftQuarters = 840.0 * 64.0 / 4.0;

// The clock's sixteenth boundaries sit 1e-10 quarter notes early.
bool isPreRoll (double ppq)
{
    return ppq + 1.0e-10 < 0.0;
}
} // namespace

void KVVoiceEngine::selectSequencerStep (int index) noexcept
{
    const int step = KVSequencerStep::clampIndex (index, settings.seq1Length);
    const auto selected = KVSequencerStep::fromValues (settings.seq1Step[(size_t)step],
                                                       settings.seq2StepVelocity[(size_t)step], settings.seqPitchMod);

    seqPitchValue = selected.pitchValue;
    seqPitchOffset[0] = selected.pitchOffset[0];
    seqPitchOffset[1] = selected.pitchOffset[1];
    stepVelocity = selected.velocity;

    currentStep = step;
    shared.displayedStep[0].exchange (step);
    shared.displayedStep[1].exchange (step);
}

void KVVoiceEngine::seekClockToHost (double ppq) noexcept
{
    clockInPreRoll = isPreRoll (ppq);
    rhythmClock.seekToPosition (clockInPreRoll ? ppq + preRollShiftQuarters : ppq, KVRhythmClock::fixedDivisions,
                                KVRhythmClock::fixedToSeq1, KVRhythmClock::fixedToSeq2);
}

void KVVoiceEngine::followHostClock (double ppq) noexcept
{
    // Where a pre-roll reaches bar 1 the positions are derived afresh, so the first
    // sixteenth plays the step it would without a count-in.
    const bool preRoll = isPreRoll (ppq);
    const double position = preRoll ? ppq + preRollShiftQuarters : ppq;
    // Within a sixteenth (all but one sample in thousands) the tick would change nothing.
    if (preRoll == clockInPreRoll && rhythmClock.ticksNothingAt (position, KVRhythmClock::fixedDivisions))
        return;
    if (clockInPreRoll && !preRoll)
        seekClockToHost (ppq);
    clockInPreRoll = preRoll;

    countPulses (rhythmClock.tickHostSynced (position, KVRhythmClock::fixedDivisions, KVRhythmClock::fixedToSeq1,
                                             KVRhythmClock::fixedToSeq2));
}

void KVVoiceEngine::restartSequencer (int startSample) noexcept
{
    rhythmClock.rewind();
    clockInPreRoll = false;
    releaseTriggerGate();
    stepTrigger.restart();

    shared.seqAdvanceRequest[0].exchange (false);
    shared.seqAdvanceRequest[1].exchange (false);

    if (shared.dawSync.load() && hostPositionValid && hostIsPlaying)
        seekClockToHost (startSample * ppqPerSample + blockStartPpq);

    selectSequencerStep (rhythmClock.currentStep[0]);
}

void KVVoiceEngine::advanceSequencerManually (bool advanceSeq1, bool advanceSeq2) noexcept
{
    const auto advanced = rhythmClock.advanceManually (advanceSeq1, advanceSeq2);
    for (int s = 0; s < 2; ++s)
        if (advanced[(size_t)s])
            shared.seqPulseCount[s].fetch_add (1);

    selectSequencerStep (rhythmClock.currentStep[0]);
    triggerGate (effectiveBpm,
                 KVRhythmClock::shortestRoutedDivision (KVRhythmClock::fixedDivisions, KVRhythmClock::fixedToSeq1,
                                                        KVRhythmClock::fixedToSeq2));
}

void KVVoiceEngine::countPulses (const KVClockTick& tick) noexcept
{
    for (int k = 0; k < 8; ++k)
        if (tick.rhythmTicked[(size_t)k])
            shared.rhythmPulseCount[k].fetch_add (1);

    if (tick.seq1Advanced)
        shared.seqPulseCount[0].fetch_add (1);
    if (tick.seq2Advanced)
        shared.seqPulseCount[1].fetch_add (1);

    if (tick.seq1Advanced || tick.seq2Advanced)
        triggerSequencerStep (tick.seq1Step);
}

void KVVoiceEngine::triggerSequencerStep (int step) noexcept
{
    KVStepInputs inputs;
    inputs.index = juce::jlimit (0, 7, step);
    inputs.previous = currentStep;
    inputs.previousSlide = settings.seqSlide[(size_t)inputs.previous];
    inputs.oldPitchOffset = {seqPitchOffset[0], seqPitchOffset[1]};

    // The step trigger cancels the previous step's sub-hits itself.
    selectSequencerStep (step);

    inputs.newPitchOffset = {seqPitchOffset[0], seqPitchOffset[1]};
    inputs.probability = settings.seqProbability[(size_t)inputs.index];
    inputs.ratchet = settings.seqRatchet[(size_t)inputs.index];
    inputs.bpm = effectiveBpm;

    if (!stepTrigger.triggerStep (inputs))
        return;

    hitLevel = 1.0f;
    triggerGate (effectiveBpm, 1);
    scheduleFlam (0);
}
