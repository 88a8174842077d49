#include "processor/KVParameterLinks.h"

#include <type_traits>

namespace
{
using S = KVParameterSnapshot;
using P = KVParam;

// Snapshot members through their getters and clamping setters.
template<typename>
struct SetterOf;

template<typename Value>
struct SetterOf<void (S::*) (Value)>
{
    using type = Value;
    static constexpr bool indexed = false;
};

template<typename Value>
struct SetterOf<void (S::*) (int, Value)>
{
    using type = Value;
    static constexpr bool indexed = true;
};

template<typename Value>
Value fromPlain (double plainValue)
{
    if constexpr (std::is_same_v<Value, bool>)
        return plainValue >= 0.5;
    else if constexpr (std::is_same_v<Value, int>)
        return static_cast<int> (plainValue);
    else
        return static_cast<float> (plainValue);
}

template<auto setter>
void storeThrough (S& snapshot, int index, double plainValue)
{
    using Setter = SetterOf<decltype (setter)>;
    const auto value = fromPlain<typename Setter::type> (plainValue);
    if constexpr (Setter::indexed)
        (snapshot.*setter) (index, value);
    else
        (snapshot.*setter) (value);
}

template<typename Getter>
constexpr bool getterIsIndexed = std::is_invocable_v<Getter, const S&, int>;

template<auto getter>
float plainFrom (const S& snapshot, int index)
{
    if constexpr (getterIsIndexed<decltype (getter)>)
        return static_cast<float> ((snapshot.*getter) (index));
    else
        return static_cast<float> ((snapshot.*getter)());
}

template<auto getter, auto setter>
constexpr KVParameterLink link (P key)
{
    return {key, &storeThrough<setter>, &plainFrom<getter>};
}

// A row whose store has a rule of its own.
template<auto getter>
constexpr KVParameterLink linkWithStore (P key, void (*store) (S&, int, double))
{
    return {key, store, &plainFrom<getter>};
}

// The range pairs: the pull repairs a pair as a whole, a load stores one already repaired.
template<auto member>
void storeUnclamped (S& snapshot, int, double v)
{
    (snapshot.*member).exchange (static_cast<int32_t> (v));
}

void storeSeq1Length (S& s, int, double v)
{
    // SEQ2 always follows SEQ1's length; "seq2_length" is only pushed.
    s.setSeq1Length (static_cast<int> (v));
    s.setSeq2Length (s.getSeq1Length());
}

void storeSeq1Direction (S& s, int, double v)
{
    s.setSeq1Direction (static_cast<int> (v));
    s.setSeq2Direction (s.getSeq1Direction());
}

// Repeat, burst and echo are held off whatever the host or a state sets.
template<auto setter>
void storeHeldOff (S& s, int, double)
{
    (s.*setter) (false);
}

void storeShLoopLength (S& s, int, double index)
{
    s.setShLoopLength (S::loopLengthFromChoiceIndex (static_cast<int> (index)));
}

void storeSh2LoopLength (S& s, int, double index)
{
    s.setSh2LoopLength (S::loopLengthFromChoiceIndex (static_cast<int> (index)));
}

float plainShLoopLength (const S& s, int)
{
    return static_cast<float> (S::loopLengthToChoiceIndex (s.getShLoopLength()));
}
float plainSh2LoopLength (const S& s, int)
{
    return static_cast<float> (S::loopLengthToChoiceIndex (s.getSh2LoopLength()));
}

void storeDawSync (S& s, int, double v)
{
    const bool on = v >= 0.5;
    if (s.dawSync.exchange (on) != on)
    {
        s.resetHostSyncMemory();
        s.requestSequencerRestart();
    }
}

constexpr KVParameterLink links[] = {
    link<&S::getVco1Wave, &S::setVco1Wave> (P::vco1Wave),
    link<&S::getVco1Tune, &S::setVco1Tune> (P::vco1Tune),
    link<&S::getVco1Main, &S::setVco1Main> (P::vco1Main),
    link<&S::getVco1Sub1Div, &S::setVco1Sub1Div> (P::vco1Sub1Div),
    link<&S::getVco1Sub1Level, &S::setVco1Sub1Level> (P::vco1Sub1Level),
    link<&S::getVco1Sub2Div, &S::setVco1Sub2Div> (P::vco1Sub2Div),
    link<&S::getVco1Sub2Level, &S::setVco1Sub2Level> (P::vco1Sub2Level),
    link<&S::getVco2Wave, &S::setVco2Wave> (P::vco2Wave),
    link<&S::getVco2Tune, &S::setVco2Tune> (P::vco2Tune),
    link<&S::getVco2Main, &S::setVco2Main> (P::vco2Main),
    link<&S::getVco2Sub1Div, &S::setVco2Sub1Div> (P::vco2Sub1Div),
    link<&S::getVco2Sub1Level, &S::setVco2Sub1Level> (P::vco2Sub1Level),
    link<&S::getVco2Sub2Div, &S::setVco2Sub2Div> (P::vco2Sub2Div),
    link<&S::getVco2Sub2Level, &S::setVco2Sub2Level> (P::vco2Sub2Level),
    link<&S::getScaleRoot, &S::setScaleRoot> (P::scaleRoot),
    link<&S::getQuantizeMode, &S::setQuantizeMode> (P::quantizeMode),
    link<&S::getFilterCutoff, &S::setFilterCutoff> (P::filterCutoff),
    link<&S::getFilterResonance, &S::setFilterResonance> (P::filterResonance),
    link<&S::getFilterDrive, &S::setFilterDrive> (P::filterDrive),
    link<&S::getVcfEgAmount, &S::setVcfEgAmount> (P::vcfEgAmount),
    link<&S::getVcfAttack, &S::setVcfAttack> (P::vcfAttack),
    link<&S::getVcfDecay, &S::setVcfDecay> (P::vcfDecay),
    link<&S::getVcaAttack, &S::setVcaAttack> (P::vcaAttack),
    link<&S::getVcaDecay, &S::setVcaDecay> (P::vcaDecay),
    linkWithStore<&S::getDawSync> (P::dawSync, &storeDawSync),
    link<&S::getManualPlay, &S::setManualPlay> (P::manualPlay),
    link<&S::getManualTempo, &S::setManualTempo> (P::manualTempo),
    link<&S::getSeqOctaveRange, &S::setSeqOctaveRange> (P::seqOctaveRange),
    link<&S::getSeq1Step, &S::setSeq1Step> (P::seq1Step),
    link<&S::getSeq2Step, &S::setSeq2Step> (P::seq2Step),
    link<&S::getSeq1AssignOsc, &S::setSeq1AssignOsc> (P::seq1AssignOsc),
    link<&S::getSeq1AssignSub1, &S::setSeq1AssignSub1> (P::seq1AssignSub1),
    link<&S::getSeq1AssignSub2, &S::setSeq1AssignSub2> (P::seq1AssignSub2),
    link<&S::getSeq2AssignOsc, &S::setSeq2AssignOsc> (P::seq2AssignOsc),
    link<&S::getSeq2AssignSub1, &S::setSeq2AssignSub1> (P::seq2AssignSub1),
    link<&S::getSeq2AssignSub2, &S::setSeq2AssignSub2> (P::seq2AssignSub2),
    link<&S::getRhythmDivision, &S::setRhythmDivision> (P::rhythmDivision),
    link<&S::getRhythmToSeq1, &S::setRhythmToSeq1> (P::rhythmToSeq1),
    link<&S::getRhythmToSeq2, &S::setRhythmToSeq2> (P::rhythmToSeq2),
    link<&S::getPatchSource, &S::setPatchSource> (P::patchSource),
    link<&S::getPatchDestination, &S::setPatchDestination> (P::patchDestination),
    link<&S::getPatchAmount, &S::setPatchAmount> (P::patchAmount),
    link<&S::getMasterVolume, &S::setMasterVolume> (P::masterVolume),
    linkWithStore<&S::getSeq1Length> (P::seq1Length, &storeSeq1Length),
    link<&S::getSeq2Length, &S::setSeq2Length> (P::seq2Length),
    linkWithStore<&S::getSeq1Direction> (P::seq1Direction, &storeSeq1Direction),
    link<&S::getSeq2Direction, &S::setSeq2Direction> (P::seq2Direction),
    link<&S::getWarmth, &S::setWarmth> (P::warmth),
    link<&S::getWarmthCharacter, &S::setWarmthCharacter> (P::warmthCharacter),
    link<&S::getTubeGain, &S::setTubeGain> (P::tubeGain),
    linkWithStore<&S::getSeqNoteMin> (P::seqNoteMin, &storeUnclamped<&S::seqNoteMin>),
    linkWithStore<&S::getSeqNoteMax> (P::seqNoteMax, &storeUnclamped<&S::seqNoteMax>),
    link<&S::getVco1PitchEgDecay, &S::setVco1PitchEgDecay> (P::vco1PitchEgDecay),
    link<&S::getVco2PitchEgDecay, &S::setVco2PitchEgDecay> (P::vco2PitchEgDecay),
    linkWithStore<&S::getSeqVelocityMin> (P::seqVelocityMin, &storeUnclamped<&S::seqVelocityMin>),
    linkWithStore<&S::getSeqVelocityMax> (P::seqVelocityMax, &storeUnclamped<&S::seqVelocityMax>),
    link<&S::getSeqPitchMod, &S::setSeqPitchMod> (P::seqPitchMod),
    link<&S::getSeqProbability, &S::setSeqProbability> (P::seqProbability),
    link<&S::getSeqRatchet, &S::setSeqRatchet> (P::seqRatchet),
    link<&S::getSeqSlide, &S::setSeqSlide> (P::seqSlide),
    link<&S::getLfoRate, &S::setLfoRate> (P::lfoRate),
    link<&S::getLfoSync, &S::setLfoSync> (P::lfoSync),
    link<&S::getLfoWave, &S::setLfoWave> (P::lfoWave),
    link<&S::getLfoMode, &S::setLfoMode> (P::lfoMode),
    link<&S::getShRate, &S::setShRate> (P::shRate),
    link<&S::getShSync, &S::setShSync> (P::shSync),
    link<&S::getShSlew, &S::setShSlew> (P::shSlew),
    link<&S::getVcaLpgBlend, &S::setVcaLpgBlend> (P::vcaLpgBlend),
    link<&S::getLpgMaterial, &S::setLpgMaterial> (P::lpgMaterial),
    linkWithStore<&S::getTrigRepeat> (P::trigRepeat, &storeHeldOff<&S::setTrigRepeat>),
    link<&S::getTrigRepeatRate, &S::setTrigRepeatRate> (P::trigRepeatRate),
    linkWithStore<&S::getTrigBurst> (P::trigBurst, &storeHeldOff<&S::setTrigBurst>),
    link<&S::getTrigBurstCount, &S::setTrigBurstCount> (P::trigBurstCount),
    link<&S::getTrigBurstRate, &S::setTrigBurstRate> (P::trigBurstRate),
    link<&S::getTrigFlam, &S::setTrigFlam> (P::trigFlam),
    link<&S::getTrigFlamTime, &S::setTrigFlamTime> (P::trigFlamTime),
    link<&S::getTrigFlamLevel, &S::setTrigFlamLevel> (P::trigFlamLevel),
    linkWithStore<&S::getTrigEcho> (P::trigEcho, &storeHeldOff<&S::setTrigEcho>),
    link<&S::getTrigEchoTime, &S::setTrigEchoTime> (P::trigEchoTime),
    link<&S::getTrigEchoFeedback, &S::setTrigEchoFeedback> (P::trigEchoFeedback),
    link<&S::getSh2Rate, &S::setSh2Rate> (P::sh2Rate),
    link<&S::getSh2Sync, &S::setSh2Sync> (P::sh2Sync),
    link<&S::getSh2Slew, &S::setSh2Slew> (P::sh2Slew),
    link<&S::getShLoop, &S::setShLoop> (P::shLoop),
    link<&S::getSh2Loop, &S::setSh2Loop> (P::sh2Loop),
    {P::shLoopLength, &storeShLoopLength, &plainShLoopLength},
    {P::sh2LoopLength, &storeSh2LoopLength, &plainSh2LoopLength},
};

constexpr bool linksFollowTheirKeys()
{
    if (std::size (links) != static_cast<std::size_t> (numParameterRows))
        return false;

    for (int i = 0; i < numParameterRows; ++i)
        if (static_cast<int> (links[i].key) != i || links[i].store == nullptr || links[i].plainValue == nullptr)
            return false;

    return true;
}

static_assert (linksFollowTheirKeys(), "every KVParam needs its link, in enum order");
} // namespace

const KVParameterLink& parameterLink (KVParam row)
{
    return links[static_cast<int> (row)];
}
