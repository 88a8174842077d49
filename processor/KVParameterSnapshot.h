#pragma once

#include "engine/KVEngineSharedState.h"
#include "engine/KVPatchBay.h"
#include "processor/KVParameterMembers.h"

#include <atomic>
#include <cstdint>

#define KV_SNAPSHOT_MEMBER(key, member, Name, read)                                                                    \
    KVRowAtomic<KVParam::key> member{parameterDefault<KVRowValue<KVParam::key>> (KVParam::key)};                       \
    KVRowValue<KVParam::key> get##Name() const                                                                         \
    {                                                                                                                  \
        return read<KVParam::key> (member.load());                                                                     \
    }                                                                                                                  \
    void set##Name (KVRowValue<KVParam::key> v)                                                                        \
    {                                                                                                                  \
        member.store (heldToRow<KVParam::key> (v));                                                                    \
    }
#define KV_SNAPSHOT_plain(key, member, Name) KV_SNAPSHOT_MEMBER (key, member, Name, asStored)
#define KV_SNAPSHOT_clamped(key, member, Name) KV_SNAPSHOT_MEMBER (key, member, Name, withinRow)
#define KV_SNAPSHOT_modulated(key, member, Name) KV_SNAPSHOT_plain (key, member, Name)
#define KV_SNAPSHOT_own(key, member, Name)
#define KV_SNAPSHOT_ROW(member, Name, kind, row) KV_PARAMETER_BY_KIND (KV_SNAPSHOT_, member, member, Name, kind)
#define KV_SNAPSHOT_RENAMED_ROW(key, member, Name, kind, row)                                                          \
    KV_PARAMETER_BY_KIND (KV_SNAPSHOT_, key, member, Name, kind)

// The atomic mirror of every parameter, plus (inherited) the one-shot requests and display
// values through which the message thread, the host's state thread and the audio
// thread talk. The editor reads only this; each member is an atomic of its own, so
// readers may see a pull half done but never a torn value.
// Setters clamp to the parameter's range and never store NaN (a NaN stores the
// parameter's default). It does not touch the parameter objects: the processor's
// pull and push do that.
struct KVParameterSnapshot : KVEngineSharedState
{
    KVParameterSnapshot();

    // The table's plain and clamped lines: X (vco1Wave, Vco1Wave, plain, ...) gives the member
    // vco1Wave at its row's default, getVco1Wave() and the clamping setVco1Wave (v).
    KV_PARAMETER_TABLE (KV_SNAPSHOT_ROW, KV_SNAPSHOT_RENAMED_ROW)

    // Clock and sequencer ------------------------------------------------------------
    // dawSync is inherited: it travels with the sequencer restart it asks for.
    std::atomic<int32_t> seqNoteMin{defaultInt (KVParam::seqNoteMin)};
    std::atomic<int32_t> seqNoteMax{defaultInt (KVParam::seqNoteMax)};
    std::atomic<int32_t> seqVelocityMin{defaultInt (KVParam::seqVelocityMin)};
    std::atomic<int32_t> seqVelocityMax{defaultInt (KVParam::seqVelocityMax)};
    std::atomic<float> seq1Step[8]{};
    std::atomic<float> seq2Step[8]{};
    std::atomic<int32_t> seq2StepVelocity[8]{}; // 1..127, derived from seq2Step
    std::atomic<int32_t> seqProbability[8]{};
    std::atomic<int32_t> seqRatchet[8]{};
    std::atomic<bool> seqSlide[8]{};
    std::atomic<int32_t> rhythmDivision[8]{};
    std::atomic<bool> rhythmToSeq1[8]{};
    std::atomic<bool> rhythmToSeq2[8]{};

    // Patch bay, LFOs, sample-and-hold ------------------------------------------------
    std::atomic<int32_t> patchSource[8]{};      // KVPatchSource; the LFO sources are stored as 0
    std::atomic<int32_t> patchDestination[8]{}; // KVPatchDestination; the LFO rates are stored as 0
    std::atomic<float> patchAmount[8]{};
    std::atomic<float> lfoRate[4]{};
    std::atomic<bool> lfoSync[4]{};
    std::atomic<int32_t> lfoWave[4]{};
    std::atomic<int32_t> lfoMode{defaultInt (KVParam::lfoMode)};
    // shLoop, sh2Loop, shLoopLength and sh2LoopLength are inherited: they travel with the
    // sources' capture and restart requests.

    // Getters --------------------------------------------------------------------------

    bool getDawSync() const { return dawSync.load(); }
    int getSeqNoteMin() const { return seqNoteMin.load(); }
    int getSeqNoteMax() const { return seqNoteMax.load(); }
    int getSeqVelocityMin() const { return seqVelocityMin.load(); }
    int getSeqVelocityMax() const { return seqVelocityMax.load(); }
    float getSeq1Step (int i) const { return isStep (i) ? seq1Step[i].load() : 0.0f; }
    float getSeq2Step (int i) const { return isStep (i) ? seq2Step[i].load() : 0.0f; }
    int getSeq2StepVelocity (int i) const { return isStep (i) ? limit (seq2StepVelocity[i].load(), 1, 127) : 100; }
    int getSeqProbability (int i) const
    {
        return isStep (i) ? limitToRow (seqProbability[i].load(), KVParam::seqProbability) : 100;
    }
    int getSeqRatchet (int i) const { return isStep (i) ? limitToRow (seqRatchet[i].load(), KVParam::seqRatchet) : 1; }
    bool getSeqSlide (int i) const { return isStep (i) && seqSlide[i].load(); }
    int getRhythmDivision (int i) const { return isStep (i) ? rhythmDivision[i].load() : 1; }
    bool getRhythmToSeq1 (int i) const { return isStep (i) && rhythmToSeq1[i].load(); }
    bool getRhythmToSeq2 (int i) const { return isStep (i) && rhythmToSeq2[i].load(); }

    int getPatchSource (int i) const { return isStep (i) ? patchSource[i].load() : 0; }
    int getPatchDestination (int i) const { return isStep (i) ? patchDestination[i].load() : 0; }
    float getPatchAmount (int i) const { return isStep (i) ? patchAmount[i].load() : 0.0f; }
    float getLfoRate (int i) const { return isLfo (i) ? lfoRate[i].load() : 0.5f; }
    bool getLfoSync (int i) const { return isLfo (i) && lfoSync[i].load(); }
    int getLfoWave (int i) const { return isLfo (i) ? limitToRow (lfoWave[i].load(), KVParam::lfoWave) : 0; }
    bool getLfoMode() const { return lfoMode.load() == 1; }
    bool getShLoop() const { return shLoop.load(); }
    bool getSh2Loop() const { return sh2Loop.load(); }
    int getShLoopLength() const { return shLoopLength.load(); }
    int getSh2LoopLength() const { return sh2LoopLength.load(); }

    // Setters (clamping; a NaN stores the parameter's default) --------------------------

    // Sets dawSync, forgets the host position and restarts the sequencer, changed or not.
    void setDawSync (bool on);
    void setSeq1Step (int i, float v);
    void setSeq2Step (int i, float v);              // also derives the step's velocity
    void setSeq2StepVelocity (int i, int velocity); // also sets the step value it stands for
    void setSeqProbability (int i, int v);
    void setSeqRatchet (int i, int v);
    void setSeqSlide (int i, bool v);
    void setRhythmDivision (int i, int v);
    void setRhythmToSeq1 (int i, bool v);
    void setRhythmToSeq2 (int i, bool v);

    void setPatchSource (int i, int v);
    void setPatchDestination (int i, int v);
    void setPatchAmount (int i, float v);
    void setLfoRate (int i, float v);
    void setLfoSync (int i, bool v);
    void setLfoWave (int i, int v);
    void setLfoMode (int v);
    void setShLoop (bool v); // off to on raises the source's capture request
    void setSh2Loop (bool v);
    void setShLoopLength (int steps); // a change raises the source's restart request
    void setSh2LoopLength (int steps);

    // Conversions ----------------------------------------------------------------------
    // The velocity (1..127) that a SEQ2 step value (-1..1) plays at.
    static int stepVelocityFromValue (float value);
    // The SEQ2 step value that a velocity stands for.
    static float stepValueFromVelocity (int velocity);
    // Loop lengths: the choice index 0..3 lists 8, 4, 3 and 2 steps.
    static int loopLengthFromChoiceIndex (int index);
    static int loopLengthToChoiceIndex (int steps);
    // A loop length in steps as it is kept: 4, 3 and 2 stay, anything else is 8.
    static constexpr int loopLengthSteps (int steps) { return (steps == 4 || steps == 3 || steps == 2) ? steps : 8; }
    // The patch bay's held-off LFO sources and LFO-rate destinations are stored as 0.
    static constexpr int withoutLfoSource (int source) { return isHeldOffPatchSource (source) ? 0 : source; }
    static constexpr int withoutLfoDestination (int destination)
    {
        return isHeldOffPatchDestination (destination) ? 0 : destination;
    }
    // The repeat, burst and echo switches are stored and exchanged, but always held off.
    static constexpr bool isHeldOff (KVParam row)
    {
        return row == KVParam::trigRepeat || row == KVParam::trigBurst || row == KVParam::trigEcho;
    }
    // Seconds of an old 16-position pitch-envelope decay index, for states saved before
    // the decays were stored in seconds.
    static float legacyPitchEgDecaySeconds (int index);

    // A value for a parameter row, clamped to its range; a NaN float gives the default.
    static float limitToRow (float v, KVParam row, int index = 0);
    static constexpr int limitToRow (int v, KVParam row)
    {
        return limit (v, static_cast<int> (parameterRow (row).minimum), static_cast<int> (parameterRow (row).maximum));
    }

    static constexpr float defaultFloat (KVParam row, int index = 0) { return parameterRow (row).defaultAt (index); }
    static constexpr int32_t defaultInt (KVParam row, int index = 0)
    {
        return static_cast<int32_t> (parameterRow (row).defaultAt (index));
    }
    static constexpr bool defaultBool (KVParam row, int index = 0)
    {
        return parameterRow (row).defaultAt (index) >= 0.5f;
    }

    // A value for a listed parameter as its setter stores it: clamped to the row's range (a NaN
    // float gives the default); a switch as given.
    template<KVParam row>
    static KVRowValue<row> heldToRow (KVRowValue<row> v)
    {
        if constexpr (std::is_same_v<KVRowValue<row>, bool>)
            return v;
        else
            return limitToRow (v, row);
    }

private:
    template<KVParam row>
    static constexpr KVRowValue<row> asStored (KVRowValue<row> v)
    {
        return v;
    }
    // Held to the row's range on the way out too; a NaN float passes.
    template<KVParam row>
    static constexpr KVRowValue<row> withinRow (KVRowValue<row> v)
    {
        if constexpr (std::is_same_v<KVRowValue<row>, float>)
            return limit (v, parameterRow (row).minimum, parameterRow (row).maximum);
        else
            return limitToRow (v, row);
    }

    static constexpr bool isStep (int i) { return i >= 0 && i < 8; }
    static constexpr bool isLfo (int i) { return i >= 0 && i < 4; }
    static constexpr int limit (int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static constexpr float limit (float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
};

#undef KV_SNAPSHOT_RENAMED_ROW
#undef KV_SNAPSHOT_ROW
#undef KV_SNAPSHOT_own
#undef KV_SNAPSHOT_modulated
#undef KV_SNAPSHOT_clamped
#undef KV_SNAPSHOT_plain
#undef KV_SNAPSHOT_MEMBER
