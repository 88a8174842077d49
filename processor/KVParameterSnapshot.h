#pragma once

#include "engine/KVEngineSharedState.h"
#include "engine/KVPatchBay.h"
#include "processor/KVParameterTable.h"

#include <atomic>
#include <cstdint>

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

    // Sound settings -----------------------------------------------------------------
    std::atomic<int32_t> vco1Wave{defaultInt (KVParam::vco1Wave)};
    std::atomic<float> vco1Tune{defaultFloat (KVParam::vco1Tune)};
    std::atomic<float> vco1Main{defaultFloat (KVParam::vco1Main)};
    std::atomic<int32_t> vco1Sub1Div{defaultInt (KVParam::vco1Sub1Div)};
    std::atomic<float> vco1PitchEgDecay{defaultFloat (KVParam::vco1PitchEgDecay)};
    std::atomic<float> vco1Sub1Level{defaultFloat (KVParam::vco1Sub1Level)};
    std::atomic<int32_t> vco1Sub2Div{defaultInt (KVParam::vco1Sub2Div)};
    std::atomic<float> vco1Sub2Level{defaultFloat (KVParam::vco1Sub2Level)};
    std::atomic<int32_t> vco2Wave{defaultInt (KVParam::vco2Wave)};
    std::atomic<float> vco2Tune{defaultFloat (KVParam::vco2Tune)};
    std::atomic<float> vco2Main{defaultFloat (KVParam::vco2Main)};
    std::atomic<int32_t> vco2Sub1Div{defaultInt (KVParam::vco2Sub1Div)};
    std::atomic<float> vco2PitchEgDecay{defaultFloat (KVParam::vco2PitchEgDecay)};
    std::atomic<float> vco2Sub1Level{defaultFloat (KVParam::vco2Sub1Level)};
    std::atomic<int32_t> vco2Sub2Div{defaultInt (KVParam::vco2Sub2Div)};
    std::atomic<float> vco2Sub2Level{defaultFloat (KVParam::vco2Sub2Level)};
    std::atomic<int32_t> scaleRoot{defaultInt (KVParam::scaleRoot)};
    std::atomic<int32_t> quantizeMode{defaultInt (KVParam::quantizeMode)};
    std::atomic<float> filterCutoff{defaultFloat (KVParam::filterCutoff)};
    std::atomic<float> filterResonance{defaultFloat (KVParam::filterResonance)};
    std::atomic<float> filterDrive{defaultFloat (KVParam::filterDrive)};
    std::atomic<float> warmth{defaultFloat (KVParam::warmth)};
    std::atomic<int32_t> warmthCharacter{defaultInt (KVParam::warmthCharacter)};
    std::atomic<float> tubeGain{defaultFloat (KVParam::tubeGain)};
    std::atomic<float> masterVolume{defaultFloat (KVParam::masterVolume)};
    std::atomic<float> vcfEgAmount{defaultFloat (KVParam::vcfEgAmount)};
    std::atomic<float> vcfAttack{defaultFloat (KVParam::vcfAttack)};
    std::atomic<float> vcfDecay{defaultFloat (KVParam::vcfDecay)};
    std::atomic<float> vcaAttack{defaultFloat (KVParam::vcaAttack)};
    std::atomic<float> vcaDecay{defaultFloat (KVParam::vcaDecay)};
    std::atomic<float> vcaLpgBlend{defaultFloat (KVParam::vcaLpgBlend)};
    std::atomic<int32_t> lpgMaterial{defaultInt (KVParam::lpgMaterial)};

    // Clock and sequencer ------------------------------------------------------------
    // dawSync is inherited: it travels with the sequencer restart it asks for.
    std::atomic<bool> manualPlay{defaultBool (KVParam::manualPlay)};
    std::atomic<float> manualTempo{defaultFloat (KVParam::manualTempo)};
    std::atomic<int32_t> seqOctaveRange{defaultInt (KVParam::seqOctaveRange)};
    std::atomic<int32_t> seqPitchMod{defaultInt (KVParam::seqPitchMod)};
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
    std::atomic<int32_t> seq1Length{defaultInt (KVParam::seq1Length)};
    std::atomic<int32_t> seq2Length{defaultInt (KVParam::seq2Length)};
    std::atomic<int32_t> seq1Direction{defaultInt (KVParam::seq1Direction)};
    std::atomic<int32_t> seq2Direction{defaultInt (KVParam::seq2Direction)};
    std::atomic<bool> seq1AssignOsc{defaultBool (KVParam::seq1AssignOsc)};
    std::atomic<bool> seq1AssignSub1{defaultBool (KVParam::seq1AssignSub1)};
    std::atomic<bool> seq1AssignSub2{defaultBool (KVParam::seq1AssignSub2)};
    std::atomic<bool> seq2AssignOsc{defaultBool (KVParam::seq2AssignOsc)};
    std::atomic<bool> seq2AssignSub1{defaultBool (KVParam::seq2AssignSub1)};
    std::atomic<bool> seq2AssignSub2{defaultBool (KVParam::seq2AssignSub2)};
    std::atomic<int32_t> rhythmDivision[8]{};
    std::atomic<bool> rhythmToSeq1[8]{};
    std::atomic<bool> rhythmToSeq2[8]{};

    // Patch bay, LFOs, sample-and-hold, trigger effects --------------------------------
    std::atomic<int32_t> patchSource[8]{};      // KVPatchSource; the LFO sources are stored as 0
    std::atomic<int32_t> patchDestination[8]{}; // KVPatchDestination; the LFO rates are stored as 0
    std::atomic<float> patchAmount[8]{};
    std::atomic<float> lfoRate[4]{};
    std::atomic<bool> lfoSync[4]{};
    std::atomic<int32_t> lfoWave[4]{};
    std::atomic<int32_t> lfoMode{defaultInt (KVParam::lfoMode)};
    std::atomic<float> shRate{defaultFloat (KVParam::shRate)};
    std::atomic<bool> shSync{defaultBool (KVParam::shSync)};
    std::atomic<float> shSlew{defaultFloat (KVParam::shSlew)};
    std::atomic<float> sh2Rate{defaultFloat (KVParam::sh2Rate)};
    std::atomic<bool> sh2Sync{defaultBool (KVParam::sh2Sync)};
    std::atomic<float> sh2Slew{defaultFloat (KVParam::sh2Slew)};
    // shLoop, sh2Loop, shLoopLength and sh2LoopLength are inherited: they travel with the
    // sources' capture and restart requests.
    std::atomic<bool> trigRepeat{false}; // repeat, burst and echo are always held off
    std::atomic<int32_t> trigRepeatRate{defaultInt (KVParam::trigRepeatRate)};
    std::atomic<bool> trigBurst{false};
    std::atomic<int32_t> trigBurstCount{defaultInt (KVParam::trigBurstCount)};
    std::atomic<int32_t> trigBurstRate{defaultInt (KVParam::trigBurstRate)};
    std::atomic<bool> trigFlam{defaultBool (KVParam::trigFlam)};
    std::atomic<float> trigFlamTime{defaultFloat (KVParam::trigFlamTime)}; // ms
    std::atomic<float> trigFlamLevel{defaultFloat (KVParam::trigFlamLevel)};
    std::atomic<bool> trigEcho{false};
    std::atomic<int32_t> trigEchoTime{defaultInt (KVParam::trigEchoTime)};
    std::atomic<float> trigEchoFeedback{defaultFloat (KVParam::trigEchoFeedback)};

    // Getters --------------------------------------------------------------------------
    int getVco1Wave() const { return vco1Wave.load(); }
    float getVco1Tune() const { return vco1Tune.load(); }
    float getVco1Main() const { return vco1Main.load(); }
    int getVco1Sub1Div() const { return vco1Sub1Div.load(); }
    float getVco1PitchEgDecay() const { return vco1PitchEgDecay.load(); }
    float getVco1Sub1Level() const { return vco1Sub1Level.load(); }
    int getVco1Sub2Div() const { return vco1Sub2Div.load(); }
    float getVco1Sub2Level() const { return vco1Sub2Level.load(); }
    int getVco2Wave() const { return vco2Wave.load(); }
    float getVco2Tune() const { return vco2Tune.load(); }
    float getVco2Main() const { return vco2Main.load(); }
    int getVco2Sub1Div() const { return vco2Sub1Div.load(); }
    float getVco2PitchEgDecay() const { return vco2PitchEgDecay.load(); }
    float getVco2Sub1Level() const { return vco2Sub1Level.load(); }
    int getVco2Sub2Div() const { return vco2Sub2Div.load(); }
    float getVco2Sub2Level() const { return vco2Sub2Level.load(); }
    int getScaleRoot() const { return scaleRoot.load(); }
    int getQuantizeMode() const { return quantizeMode.load(); }
    float getFilterCutoff() const { return filterCutoff.load(); }
    float getFilterResonance() const { return filterResonance.load(); }
    float getFilterDrive() const { return filterDrive.load(); }
    float getWarmth() const { return warmth.load(); }
    int getWarmthCharacter() const { return warmthCharacter.load(); }
    float getTubeGain() const { return tubeGain.load(); }
    float getMasterVolume() const { return masterVolume.load(); }
    float getVcfEgAmount() const { return vcfEgAmount.load(); }
    float getVcfAttack() const { return vcfAttack.load(); }
    float getVcfDecay() const { return vcfDecay.load(); }
    float getVcaAttack() const { return vcaAttack.load(); }
    float getVcaDecay() const { return vcaDecay.load(); }
    float getVcaLpgBlend() const { return vcaLpgBlend.load(); }
    int getLpgMaterial() const { return lpgMaterial.load(); }

    bool getDawSync() const { return dawSync.load(); }
    bool getManualPlay() const { return manualPlay.load(); }
    float getManualTempo() const { return manualTempo.load(); }
    int getSeqOctaveRange() const { return seqOctaveRange.load(); }
    int getSeqPitchMod() const { return seqPitchMod.load(); }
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
    int getSeq1Length() const { return seq1Length.load(); }
    int getSeq2Length() const { return seq2Length.load(); }
    int getSeq1Direction() const { return seq1Direction.load(); }
    int getSeq2Direction() const { return seq2Direction.load(); }
    bool getSeq1AssignOsc() const { return seq1AssignOsc.load(); }
    bool getSeq1AssignSub1() const { return seq1AssignSub1.load(); }
    bool getSeq1AssignSub2() const { return seq1AssignSub2.load(); }
    bool getSeq2AssignOsc() const { return seq2AssignOsc.load(); }
    bool getSeq2AssignSub1() const { return seq2AssignSub1.load(); }
    bool getSeq2AssignSub2() const { return seq2AssignSub2.load(); }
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
    float getShRate() const { return shRate.load(); }
    bool getShSync() const { return shSync.load(); }
    float getShSlew() const { return shSlew.load(); }
    float getSh2Rate() const { return sh2Rate.load(); }
    bool getSh2Sync() const { return sh2Sync.load(); }
    float getSh2Slew() const { return sh2Slew.load(); }
    bool getShLoop() const { return shLoop.load(); }
    bool getSh2Loop() const { return sh2Loop.load(); }
    int getShLoopLength() const { return shLoopLength.load(); }
    int getSh2LoopLength() const { return sh2LoopLength.load(); }
    bool getTrigRepeat() const { return trigRepeat.load(); }
    int getTrigRepeatRate() const { return limitToRow (trigRepeatRate.load(), KVParam::trigRepeatRate); }
    bool getTrigBurst() const { return trigBurst.load(); }
    int getTrigBurstCount() const { return limitToRow (trigBurstCount.load(), KVParam::trigBurstCount); }
    int getTrigBurstRate() const { return limitToRow (trigBurstRate.load(), KVParam::trigBurstRate); }
    bool getTrigFlam() const { return trigFlam.load(); }
    float getTrigFlamTime() const { return withinRow (trigFlamTime.load(), KVParam::trigFlamTime); }
    float getTrigFlamLevel() const { return withinRow (trigFlamLevel.load(), KVParam::trigFlamLevel); }
    bool getTrigEcho() const { return trigEcho.load(); }
    int getTrigEchoTime() const { return limitToRow (trigEchoTime.load(), KVParam::trigEchoTime); }
    float getTrigEchoFeedback() const { return withinRow (trigEchoFeedback.load(), KVParam::trigEchoFeedback); }

    // Setters (clamping; a NaN stores the parameter's default) --------------------------
    void setVco1Wave (int v);
    void setVco1Tune (float v);
    void setVco1Main (float v);
    void setVco1Sub1Div (int v);
    void setVco1PitchEgDecay (float v);
    void setVco1Sub1Level (float v);
    void setVco1Sub2Div (int v);
    void setVco1Sub2Level (float v);
    void setVco2Wave (int v);
    void setVco2Tune (float v);
    void setVco2Main (float v);
    void setVco2Sub1Div (int v);
    void setVco2PitchEgDecay (float v);
    void setVco2Sub1Level (float v);
    void setVco2Sub2Div (int v);
    void setVco2Sub2Level (float v);
    void setScaleRoot (int v);
    void setQuantizeMode (int v);
    void setFilterCutoff (float v);
    void setFilterResonance (float v);
    void setFilterDrive (float v);
    void setWarmth (float v);
    void setWarmthCharacter (int v);
    void setTubeGain (float v);
    void setMasterVolume (float v);
    void setVcfEgAmount (float v);
    void setVcfAttack (float v);
    void setVcfDecay (float v);
    void setVcaAttack (float v);
    void setVcaDecay (float v);
    void setVcaLpgBlend (float v);
    void setLpgMaterial (int v);

    // Sets dawSync, forgets the host position and restarts the sequencer, changed or not.
    void setDawSync (bool on);
    void setManualPlay (bool v);
    void setManualTempo (float v);
    void setSeqOctaveRange (int v);
    void setSeqPitchMod (int v);
    void setSeq1Step (int i, float v);
    void setSeq2Step (int i, float v);              // also derives the step's velocity
    void setSeq2StepVelocity (int i, int velocity); // also sets the step value it stands for
    void setSeqProbability (int i, int v);
    void setSeqRatchet (int i, int v);
    void setSeqSlide (int i, bool v);
    void setSeq1Length (int v);
    void setSeq2Length (int v);
    void setSeq1Direction (int v);
    void setSeq2Direction (int v);
    void setSeq1AssignOsc (bool v);
    void setSeq1AssignSub1 (bool v);
    void setSeq1AssignSub2 (bool v);
    void setSeq2AssignOsc (bool v);
    void setSeq2AssignSub1 (bool v);
    void setSeq2AssignSub2 (bool v);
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
    void setShRate (float v);
    void setShSync (bool v);
    void setShSlew (float v);
    void setSh2Rate (float v);
    void setSh2Sync (bool v);
    void setSh2Slew (float v);
    void setShLoop (bool v); // off to on raises the source's capture request
    void setSh2Loop (bool v);
    void setShLoopLength (int steps); // a change raises the source's restart request
    void setSh2LoopLength (int steps);
    void setTrigRepeat (bool v);
    void setTrigRepeatRate (int v);
    void setTrigBurst (bool v);
    void setTrigBurstCount (int v);
    void setTrigBurstRate (int v);
    void setTrigFlam (bool v);
    void setTrigFlamTime (float v);
    void setTrigFlamLevel (float v);
    void setTrigEcho (bool v);
    void setTrigEchoTime (int v);
    void setTrigEchoFeedback (float v);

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

private:
    static constexpr bool isStep (int i) { return i >= 0 && i < 8; }
    static constexpr bool isLfo (int i) { return i >= 0 && i < 4; }
    static constexpr int limit (int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static constexpr float limit (float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static constexpr float withinRow (float v, KVParam row)
    {
        return limit (v, parameterRow (row).minimum, parameterRow (row).maximum);
    }
};
