#include "processor/KVParameterLinks.h"

#include <type_traits>

namespace
{
using S = KVParameterSnapshot;
using A = KVQuorbelAudioProcessor;
using P = KVParam;

template<typename>
struct MemberOf;

template<typename Class, typename Member>
struct MemberOf<Member Class::*>
{
    using type = Member;
};

template<typename>
struct IsHandleArray : std::false_type
{
};

template<typename Parameter, std::size_t N>
struct IsHandleArray<std::array<Parameter*, N>> : std::true_type
{
};

// Handles: a single typed pointer or a family's array of them.
template<auto handleMember>
juce::RangedAudioParameter* handleAt (const A& processor, int index)
{
    using Member = typename MemberOf<decltype (handleMember)>::type;
    if constexpr (IsHandleArray<Member>::value)
        return (processor.*handleMember)[static_cast<std::size_t> (index)];
    else
        return processor.*handleMember;
}

template<auto handleMember>
bool bindHandleAt (A& processor, int index, juce::RangedAudioParameter* parameter)
{
    using Member = typename MemberOf<decltype (handleMember)>::type;
    if constexpr (IsHandleArray<Member>::value)
    {
        using Parameter = std::remove_pointer_t<typename Member::value_type>;
        auto* typed = dynamic_cast<Parameter*> (parameter);
        (processor.*handleMember)[static_cast<std::size_t> (index)] = typed;
        return typed != nullptr;
    }
    else
    {
        using Parameter = std::remove_pointer_t<Member>;
        auto* typed = dynamic_cast<Parameter*> (parameter);
        processor.*handleMember = typed;
        return typed != nullptr;
    }
}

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
void pullThrough (S& snapshot, int index, double plainValue)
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
float pushFrom (const S& snapshot, int index)
{
    if constexpr (getterIsIndexed<decltype (getter)>)
        return static_cast<float> ((snapshot.*getter) (index));
    else
        return static_cast<float> ((snapshot.*getter)());
}

template<auto handleMember, auto getter, auto setter>
constexpr KVParameterLink link (P key)
{
    return {key, &handleAt<handleMember>, &bindHandleAt<handleMember>, &pullThrough<setter>, &pushFrom<getter>};
}

// A row whose pull has a rule of its own (or none: nullptr).
template<auto handleMember, auto getter>
constexpr KVParameterLink linkWithPull (P key, void (*pull) (S&, int, double))
{
    return {key, &handleAt<handleMember>, &bindHandleAt<handleMember>, pull, &pushFrom<getter>};
}

void pullSeq1Length (S& s, int, double v)
{
    // SEQ2 always follows SEQ1's length; "seq2_length" is only pushed.
    s.setSeq1Length (static_cast<int> (v));
    s.setSeq2Length (s.getSeq1Length());
}

void pullSeq1Direction (S& s, int, double v)
{
    s.setSeq1Direction (static_cast<int> (v));
    s.setSeq2Direction (s.getSeq1Direction());
}

// Repeat, burst and echo are held off whatever the host or a state sets.
void pullHeldOffRepeat (S& s, int, double)
{
    s.setTrigRepeat (false);
}
void pullHeldOffBurst (S& s, int, double)
{
    s.setTrigBurst (false);
}
void pullHeldOffEcho (S& s, int, double)
{
    s.setTrigEcho (false);
}

void pullShLoopLength (S& s, int, double index)
{
    s.setShLoopLength (S::loopLengthFromChoiceIndex (static_cast<int> (index)));
}

void pullSh2LoopLength (S& s, int, double index)
{
    s.setSh2LoopLength (S::loopLengthFromChoiceIndex (static_cast<int> (index)));
}

float pushShLoopLength (const S& s, int)
{
    return static_cast<float> (S::loopLengthToChoiceIndex (s.getShLoopLength()));
}
float pushSh2LoopLength (const S& s, int)
{
    return static_cast<float> (S::loopLengthToChoiceIndex (s.getSh2LoopLength()));
}

void pullDawSync (S& s, int, double v)
{
    const bool on = v >= 0.5;
    if (s.dawSync.exchange (on) != on)
    {
        s.resetHostSyncMemory();
        s.requestSequencerRestart();
    }
}

constexpr KVParameterLink links[] = {
    link<&A::vco1WaveParam, &S::getVco1Wave, &S::setVco1Wave> (P::vco1Wave),
    link<&A::vco1TuneParam, &S::getVco1Tune, &S::setVco1Tune> (P::vco1Tune),
    link<&A::vco1MainParam, &S::getVco1Main, &S::setVco1Main> (P::vco1Main),
    link<&A::vco1Sub1DivParam, &S::getVco1Sub1Div, &S::setVco1Sub1Div> (P::vco1Sub1Div),
    link<&A::vco1Sub1LevelParam, &S::getVco1Sub1Level, &S::setVco1Sub1Level> (P::vco1Sub1Level),
    link<&A::vco1Sub2DivParam, &S::getVco1Sub2Div, &S::setVco1Sub2Div> (P::vco1Sub2Div),
    link<&A::vco1Sub2LevelParam, &S::getVco1Sub2Level, &S::setVco1Sub2Level> (P::vco1Sub2Level),
    link<&A::vco2WaveParam, &S::getVco2Wave, &S::setVco2Wave> (P::vco2Wave),
    link<&A::vco2TuneParam, &S::getVco2Tune, &S::setVco2Tune> (P::vco2Tune),
    link<&A::vco2MainParam, &S::getVco2Main, &S::setVco2Main> (P::vco2Main),
    link<&A::vco2Sub1DivParam, &S::getVco2Sub1Div, &S::setVco2Sub1Div> (P::vco2Sub1Div),
    link<&A::vco2Sub1LevelParam, &S::getVco2Sub1Level, &S::setVco2Sub1Level> (P::vco2Sub1Level),
    link<&A::vco2Sub2DivParam, &S::getVco2Sub2Div, &S::setVco2Sub2Div> (P::vco2Sub2Div),
    link<&A::vco2Sub2LevelParam, &S::getVco2Sub2Level, &S::setVco2Sub2Level> (P::vco2Sub2Level),
    link<&A::scaleRootParam, &S::getScaleRoot, &S::setScaleRoot> (P::scaleRoot),
    link<&A::quantizeModeParam, &S::getQuantizeMode, &S::setQuantizeMode> (P::quantizeMode),
    link<&A::filterCutoffParam, &S::getFilterCutoff, &S::setFilterCutoff> (P::filterCutoff),
    link<&A::filterResonanceParam, &S::getFilterResonance, &S::setFilterResonance> (P::filterResonance),
    link<&A::filterDriveParam, &S::getFilterDrive, &S::setFilterDrive> (P::filterDrive),
    link<&A::vcfEgAmountParam, &S::getVcfEgAmount, &S::setVcfEgAmount> (P::vcfEgAmount),
    link<&A::vcfAttackParam, &S::getVcfAttack, &S::setVcfAttack> (P::vcfAttack),
    link<&A::vcfDecayParam, &S::getVcfDecay, &S::setVcfDecay> (P::vcfDecay),
    link<&A::vcaAttackParam, &S::getVcaAttack, &S::setVcaAttack> (P::vcaAttack),
    link<&A::vcaDecayParam, &S::getVcaDecay, &S::setVcaDecay> (P::vcaDecay),
    linkWithPull<&A::dawSyncParam, &S::getDawSync> (P::dawSync, &pullDawSync),
    link<&A::manualPlayParam, &S::getManualPlay, &S::setManualPlay> (P::manualPlay),
    link<&A::manualTempoParam, &S::getManualTempo, &S::setManualTempo> (P::manualTempo),
    link<&A::seqOctaveRangeParam, &S::getSeqOctaveRange, &S::setSeqOctaveRange> (P::seqOctaveRange),
    link<&A::seq1StepParams, &S::getSeq1Step, &S::setSeq1Step> (P::seq1Step),
    link<&A::seq2StepParams, &S::getSeq2Step, &S::setSeq2Step> (P::seq2Step),
    link<&A::seq1AssignOscParam, &S::getSeq1AssignOsc, &S::setSeq1AssignOsc> (P::seq1AssignOsc),
    link<&A::seq1AssignSub1Param, &S::getSeq1AssignSub1, &S::setSeq1AssignSub1> (P::seq1AssignSub1),
    link<&A::seq1AssignSub2Param, &S::getSeq1AssignSub2, &S::setSeq1AssignSub2> (P::seq1AssignSub2),
    link<&A::seq2AssignOscParam, &S::getSeq2AssignOsc, &S::setSeq2AssignOsc> (P::seq2AssignOsc),
    link<&A::seq2AssignSub1Param, &S::getSeq2AssignSub1, &S::setSeq2AssignSub1> (P::seq2AssignSub1),
    link<&A::seq2AssignSub2Param, &S::getSeq2AssignSub2, &S::setSeq2AssignSub2> (P::seq2AssignSub2),
    link<&A::rhythmDivisionParams, &S::getRhythmDivision, &S::setRhythmDivision> (P::rhythmDivision),
    link<&A::rhythmToSeq1Params, &S::getRhythmToSeq1, &S::setRhythmToSeq1> (P::rhythmToSeq1),
    link<&A::rhythmToSeq2Params, &S::getRhythmToSeq2, &S::setRhythmToSeq2> (P::rhythmToSeq2),
    link<&A::patchSourceParams, &S::getPatchSource, &S::setPatchSource> (P::patchSource),
    link<&A::patchDestinationParams, &S::getPatchDestination, &S::setPatchDestination> (P::patchDestination),
    link<&A::patchAmountParams, &S::getPatchAmount, &S::setPatchAmount> (P::patchAmount),
    link<&A::masterVolumeParam, &S::getMasterVolume, &S::setMasterVolume> (P::masterVolume),
    linkWithPull<&A::seq1LengthParam, &S::getSeq1Length> (P::seq1Length, &pullSeq1Length),
    linkWithPull<&A::seq2LengthParam, &S::getSeq2Length> (P::seq2Length, nullptr),
    linkWithPull<&A::seq1DirectionParam, &S::getSeq1Direction> (P::seq1Direction, &pullSeq1Direction),
    linkWithPull<&A::seq2DirectionParam, &S::getSeq2Direction> (P::seq2Direction, nullptr),
    link<&A::warmthParam, &S::getWarmth, &S::setWarmth> (P::warmth),
    link<&A::warmthCharacterParam, &S::getWarmthCharacter, &S::setWarmthCharacter> (P::warmthCharacter),
    link<&A::tubeGainParam, &S::getTubeGain, &S::setTubeGain> (P::tubeGain),
    linkWithPull<&A::seqNoteMinParam, &S::getSeqNoteMin> (P::seqNoteMin, nullptr), // range-pair rule
    linkWithPull<&A::seqNoteMaxParam, &S::getSeqNoteMax> (P::seqNoteMax, nullptr),
    link<&A::vco1PitchEgDecayParam, &S::getVco1PitchEgDecay, &S::setVco1PitchEgDecay> (P::vco1PitchEgDecay),
    link<&A::vco2PitchEgDecayParam, &S::getVco2PitchEgDecay, &S::setVco2PitchEgDecay> (P::vco2PitchEgDecay),
    linkWithPull<&A::seqVelocityMinParam, &S::getSeqVelocityMin> (P::seqVelocityMin, nullptr), // range-pair rule
    linkWithPull<&A::seqVelocityMaxParam, &S::getSeqVelocityMax> (P::seqVelocityMax, nullptr),
    link<&A::seqPitchModParam, &S::getSeqPitchMod, &S::setSeqPitchMod> (P::seqPitchMod),
    link<&A::seqProbabilityParams, &S::getSeqProbability, &S::setSeqProbability> (P::seqProbability),
    link<&A::seqRatchetParams, &S::getSeqRatchet, &S::setSeqRatchet> (P::seqRatchet),
    link<&A::seqSlideParams, &S::getSeqSlide, &S::setSeqSlide> (P::seqSlide),
    link<&A::lfoRateParams, &S::getLfoRate, &S::setLfoRate> (P::lfoRate),
    link<&A::lfoSyncParams, &S::getLfoSync, &S::setLfoSync> (P::lfoSync),
    link<&A::lfoWaveParams, &S::getLfoWave, &S::setLfoWave> (P::lfoWave),
    link<&A::lfoModeParam, &S::getLfoMode, &S::setLfoMode> (P::lfoMode),
    link<&A::shRateParam, &S::getShRate, &S::setShRate> (P::shRate),
    link<&A::shSyncParam, &S::getShSync, &S::setShSync> (P::shSync),
    link<&A::shSlewParam, &S::getShSlew, &S::setShSlew> (P::shSlew),
    link<&A::vcaLpgBlendParam, &S::getVcaLpgBlend, &S::setVcaLpgBlend> (P::vcaLpgBlend),
    link<&A::lpgMaterialParam, &S::getLpgMaterial, &S::setLpgMaterial> (P::lpgMaterial),
    linkWithPull<&A::trigRepeatParam, &S::getTrigRepeat> (P::trigRepeat, &pullHeldOffRepeat),
    link<&A::trigRepeatRateParam, &S::getTrigRepeatRate, &S::setTrigRepeatRate> (P::trigRepeatRate),
    linkWithPull<&A::trigBurstParam, &S::getTrigBurst> (P::trigBurst, &pullHeldOffBurst),
    link<&A::trigBurstCountParam, &S::getTrigBurstCount, &S::setTrigBurstCount> (P::trigBurstCount),
    link<&A::trigBurstRateParam, &S::getTrigBurstRate, &S::setTrigBurstRate> (P::trigBurstRate),
    link<&A::trigFlamParam, &S::getTrigFlam, &S::setTrigFlam> (P::trigFlam),
    link<&A::trigFlamTimeParam, &S::getTrigFlamTime, &S::setTrigFlamTime> (P::trigFlamTime),
    link<&A::trigFlamLevelParam, &S::getTrigFlamLevel, &S::setTrigFlamLevel> (P::trigFlamLevel),
    linkWithPull<&A::trigEchoParam, &S::getTrigEcho> (P::trigEcho, &pullHeldOffEcho),
    link<&A::trigEchoTimeParam, &S::getTrigEchoTime, &S::setTrigEchoTime> (P::trigEchoTime),
    link<&A::trigEchoFeedbackParam, &S::getTrigEchoFeedback, &S::setTrigEchoFeedback> (P::trigEchoFeedback),
    link<&A::sh2RateParam, &S::getSh2Rate, &S::setSh2Rate> (P::sh2Rate),
    link<&A::sh2SyncParam, &S::getSh2Sync, &S::setSh2Sync> (P::sh2Sync),
    link<&A::sh2SlewParam, &S::getSh2Slew, &S::setSh2Slew> (P::sh2Slew),
    link<&A::shLoopParam, &S::getShLoop, &S::setShLoop> (P::shLoop),
    link<&A::sh2LoopParam, &S::getSh2Loop, &S::setSh2Loop> (P::sh2Loop),
    {P::shLoopLength, &handleAt<&A::shLoopLengthParam>, &bindHandleAt<&A::shLoopLengthParam>, &pullShLoopLength,
     &pushShLoopLength},
    {P::sh2LoopLength, &handleAt<&A::sh2LoopLengthParam>, &bindHandleAt<&A::sh2LoopLengthParam>, &pullSh2LoopLength,
     &pushSh2LoopLength},
};

constexpr bool linksFollowTheirKeys()
{
    if (std::size (links) != static_cast<std::size_t> (numParameterRows))
        return false;

    for (int i = 0; i < numParameterRows; ++i)
        if (static_cast<int> (links[i].key) != i)
            return false;

    return true;
}

static_assert (linksFollowTheirKeys(), "every KVParam needs its link, in enum order");
} // namespace

const KVParameterLink& parameterLink (KVParam row)
{
    return links[static_cast<int> (row)];
}
