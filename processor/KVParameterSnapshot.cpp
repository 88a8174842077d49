/*
 * Builds the parameter snapshot's atomics from the table's defaults and stores each later value
 * through setters that clamp to the row's range and ignore out-of-range indices. A SEQ2 step's
 * value and its velocity are two views of one setting, so each setter writes both. Some setters
 * also raise requests: DAW sync resets host sync memory and asks for a sequencer restart, a S&H
 * loop turning on asks for a capture, and a changed loop length asks for a restart. Static helpers
 * convert step values to velocities and back, and loop lengths to choice indices and back.
 */
#include "processor/KVParameterSnapshot.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
using P = KVParam;

// Step, rhythm and patch arrays hold eight entries; a setter given an index outside 0..7 stores
// nothing.
constexpr bool isStepIndex (int i)
{
    return i >= 0 && i < 8;
}
// The LFO arrays hold four entries, so their setters accept only 0..3.
constexpr bool isLfoIndex (int i)
{
    return i >= 0 && i < 4;
}
} // namespace

KVParameterSnapshot::KVParameterSnapshot()
{
    // Declared with the requests they travel with (KVEngineSharedState).
    dawSync.store (defaultBool (P::dawSync));
    shLoop.store (defaultBool (P::shLoop));
    sh2Loop.store (defaultBool (P::sh2Loop));
    shLoopLength.store (loopLengthFromChoiceIndex (defaultInt (P::shLoopLength)));
    sh2LoopLength.store (loopLengthFromChoiceIndex (defaultInt (P::sh2LoopLength)));

    for (int i = 0; i < 8; ++i)
    {
        seq1Step[i].store (defaultFloat (P::seq1Step, i));
        seq2Step[i].store (defaultFloat (P::seq2Step, i));

        // Construction rounds after adding 1, the pull before: they differ only at a tie
        // (0.5 gives 96 here and 95 at the first pull).
        const auto v = juce::jlimit (-1.0f, 1.0f, seq2Step[i].load());
        seq2StepVelocity[i].store (juce::jlimit (1, 127, juce::roundToInt ((v + 1.0f) * 0.5f * 126.0f + 1.0f)));

        seqProbability[i].store (defaultInt (P::seqProbability, i));
        seqRatchet[i].store (defaultInt (P::seqRatchet, i));
        seqSlide[i].store (defaultBool (P::seqSlide, i));
        rhythmDivision[i].store (defaultInt (P::rhythmDivision, i));
        rhythmToSeq1[i].store (defaultBool (P::rhythmToSeq1, i));
        rhythmToSeq2[i].store (defaultBool (P::rhythmToSeq2, i));
        rhythmPulseCount[i].store (0);
        patchSource[i].store (defaultInt (P::patchSource, i));
        patchDestination[i].store (defaultInt (P::patchDestination, i));
        patchAmount[i].store (defaultFloat (P::patchAmount, i));
    }

    for (int i = 0; i < 4; ++i)
    {
        lfoRate[i].store (defaultFloat (P::lfoRate, i));
        lfoSync[i].store (defaultBool (P::lfoSync, i));
        lfoWave[i].store (defaultInt (P::lfoWave, i));
    }
}

float KVParameterSnapshot::limitToRow (float v, KVParam row, int index)
{
    const auto& r = parameterRow (row);
    // A NaN fails every comparison inside jlimit and would be stored unchanged, so it is replaced
    // by the row's default at that index.
    if (std::isnan (v))
        return r.defaultAt (index);
    return juce::jlimit (r.minimum, r.maximum, v);
}

//======================================================================================

//======================================================================================
void KVParameterSnapshot::setDawSync (bool on)
{
    dawSync.store (on);
    // The switch is stored before the reset and restart request, so whatever acts on those
    // requests already sees the new sync state.
    resetHostSyncMemory();
    requestSequencerRestart();
}

void KVParameterSnapshot::setSeq1Step (int i, float v)
{
    if (isStepIndex (i))
        seq1Step[i].store (limitToRow (v, P::seq1Step, i));
}

void KVParameterSnapshot::setSeq2Step (int i, float v)
{
    if (!isStepIndex (i))
        return;

    const auto value = limitToRow (v, P::seq2Step, i);
    seq2Step[i].store (value);
    // The velocity is derived from the clamped value, not from v, so the two stay consistent even
    // for out-of-range input.
    seq2StepVelocity[i].store (stepVelocityFromValue (value));
}

void KVParameterSnapshot::setSeq2StepVelocity (int i, int velocity)
{
    if (!isStepIndex (i))
        return;

    const auto c = juce::jlimit (1, 127, velocity);
    seq2StepVelocity[i].store (c);
    // Writing the velocity also rewrites the step value, keeping the pair in step from this side
    // too.
    seq2Step[i].store (stepValueFromVelocity (c));
}

void KVParameterSnapshot::setSeqProbability (int i, int v)
{
    if (isStepIndex (i))
        seqProbability[i].store (limitToRow (v, P::seqProbability));
}

void KVParameterSnapshot::setSeqRatchet (int i, int v)
{
    if (isStepIndex (i))
        seqRatchet[i].store (limitToRow (v, P::seqRatchet));
}

void KVParameterSnapshot::setSeqSlide (int i, bool v)
{
    if (isStepIndex (i))
        seqSlide[i].store (v);
}

void KVParameterSnapshot::setRhythmDivision (int i, int v)
{
    if (isStepIndex (i))
        rhythmDivision[i].store (limitToRow (v, P::rhythmDivision));
}

void KVParameterSnapshot::setRhythmToSeq1 (int i, bool v)
{
    if (isStepIndex (i))
        rhythmToSeq1[i].store (v);
}

void KVParameterSnapshot::setRhythmToSeq2 (int i, bool v)
{
    if (isStepIndex (i))
        rhythmToSeq2[i].store (v);
}

//======================================================================================
void KVParameterSnapshot::setPatchSource (int i, int v)
{
    if (isStepIndex (i))
        patchSource[i].store (withoutLfoSource (limitToRow (v, P::patchSource)));
}

void KVParameterSnapshot::setPatchDestination (int i, int v)
{
    if (isStepIndex (i))
        patchDestination[i].store (withoutLfoDestination (limitToRow (v, P::patchDestination)));
}

void KVParameterSnapshot::setPatchAmount (int i, float v)
{
    if (isStepIndex (i))
        patchAmount[i].store (limitToRow (v, P::patchAmount, i));
}

void KVParameterSnapshot::setLfoRate (int i, float v)
{
    if (isLfoIndex (i))
        lfoRate[i].store (limitToRow (v, P::lfoRate, i));
}

void KVParameterSnapshot::setLfoSync (int i, bool v)
{
    if (isLfoIndex (i))
        lfoSync[i].store (v);
}

void KVParameterSnapshot::setLfoWave (int i, int v)
{
    if (isLfoIndex (i))
        lfoWave[i].store (limitToRow (v, P::lfoWave));
}

void KVParameterSnapshot::setLfoMode (int v)
{
    // Any value other than 1, including out-of-range ones, becomes 0.
    lfoMode.store (v == 1 ? 1 : 0);
}

void KVParameterSnapshot::setShLoop (bool v)
{
    // exchange returns the previous state, so a capture is requested only on an off-to-on change,
    // not on every store of true.
    const bool wasOn = shLoop.exchange (v);
    if (v && !wasOn)
        raiseSampleHoldCaptureRequest (0);
}

void KVParameterSnapshot::setSh2Loop (bool v)
{
    const bool wasOn = sh2Loop.exchange (v);
    if (v && !wasOn)
        raiseSampleHoldCaptureRequest (1);
}

void KVParameterSnapshot::setShLoopLength (int steps)
{
    // The old length is compared with the normalised new one; storing 4 over 8 raises a restart,
    // and storing 4 again raises none.
    if (shLoopLength.exchange (loopLengthSteps (steps)) != loopLengthSteps (steps))
        raiseSampleHoldRestartRequest (0);
}

void KVParameterSnapshot::setSh2LoopLength (int steps)
{
    if (sh2LoopLength.exchange (loopLengthSteps (steps)) != loopLengthSteps (steps))
        raiseSampleHoldRestartRequest (1);
}

//======================================================================================
int KVParameterSnapshot::stepVelocityFromValue (float value)
{
    const auto v = std::isnan (value) ? 0.0f : juce::jlimit (-1.0f, 1.0f, value);
    // Maps -1..1 onto 1..127: value 0 gives p = 63 and velocity 64, -1 gives 1, 1 gives 127, and
    // NaN is treated as 0, giving 64.
    const float p = (v + 1.0f) * 0.5f * 126.0f;
    return juce::jlimit (1, 127, juce::roundToInt (p) + 1);
}

float KVParameterSnapshot::stepValueFromVelocity (int velocity)
{
    const auto c = juce::jlimit (1, 127, velocity);
    // The inverse of stepVelocityFromValue: velocity 64 gives 63 / 126 * 2 - 1 = 0, and velocity 1
    // gives -1.
    return juce::jlimit (-1.0f, 1.0f, static_cast<float> (c - 1) / 126.0f * 2.0f - 1.0f);
}

int KVParameterSnapshot::loopLengthFromChoiceIndex (int index)
{
    // Choice indices 0, 1, 2 and 3 give 8, 4, 3 and 2 steps; a negative index gives 8 and any
    // index above 3 gives 2.
    if (index <= 0)
        return 8;
    if (index == 1)
        return 4;
    if (index == 2)
        return 3;
    return 2;
}

int KVParameterSnapshot::loopLengthToChoiceIndex (int steps)
{
    // Any length other than 4, 3 or 2 gives index 0, so a length of 5 comes back from a round trip
    // as 8.
    switch (steps)
    {
    case 4:
        return 1;
    case 3:
        return 2;
    case 2:
        return 3;
    default:
        return 0;
    }
}

float KVParameterSnapshot::legacyPitchEgDecaySeconds (int index)
{
    // The index is clamped to 1..16: index 1 gives 0.018 s and index 16 gives 1.2 + 0.018 = 1.218
    // s, on a curve with exponent 1.7.
    const auto i = juce::jlimit (1, 16, index);
    return static_cast<float> (std::pow ((i - 1) / 15.0, 1.7) * 1.2 + 0.018);
}
