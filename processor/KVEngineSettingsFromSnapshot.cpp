#include "processor/KVEngineSettingsFromSnapshot.h"

#include <type_traits>

namespace
{
using P = KVParam;
using S = KVParameterSnapshot;

float in (const std::atomic<float>& member, KVParam row, int index = 0)
{
    return S::limitToRow (member.load(), row, index);
}

int in (const std::atomic<int32_t>& member, KVParam row)
{
    return S::limitToRow (member.load(), row);
}

KVModulatedSetting modulated (const std::atomic<float>& member, KVParam row)
{
    const auto& r = parameterRow (row);
    return {in (member, row), r.minimum, r.maximum};
}

// A family of eight: every member held to the family's range.
template<typename Value, typename Atomic>
std::array<Value, 8> family (const Atomic (&members)[8], KVParam row)
{
    std::array<Value, 8> values{};
    for (int i = 0; i < 8; ++i)
    {
        if constexpr (std::is_same_v<Value, float>)
            values[(size_t)i] = in (members[i], row, i);
        else
            values[(size_t)i] = in (members[i], row);
    }
    return values;
}
} // namespace

KVEngineSettings engineSettingsFrom (const KVParameterSnapshot& s) noexcept
{
    KVEngineSettings e;
    e.vco1Wave = in (s.vco1Wave, P::vco1Wave);
    e.vco2Wave = in (s.vco2Wave, P::vco2Wave);
    e.vco1Tune = in (s.vco1Tune, P::vco1Tune);
    e.vco2Tune = in (s.vco2Tune, P::vco2Tune);
    e.vco1Level = modulated (s.vco1Main, P::vco1Main);
    e.vco2Level = modulated (s.vco2Main, P::vco2Main);
    e.noiseLevel = modulated (s.vco1Sub2Level, P::noiseLevel);
    e.vco1PitchEgAmount = in (s.vco1Sub1Level, P::vco1PitchEgAmount);
    e.vco2PitchEgAmount = in (s.vco2Sub1Level, P::vco2PitchEgAmount);
    e.vco1PitchEgDecay = in (s.vco1PitchEgDecay, P::vco1PitchEgDecay);
    e.vco2PitchEgDecay = in (s.vco2PitchEgDecay, P::vco2PitchEgDecay);
    e.fmAmount = in (s.vco2Sub2Level, P::fmAmount);
    e.hardSync = in (s.vco2Sub2Div, P::hardSync);
    e.scaleRoot = in (s.scaleRoot, P::scaleRoot);
    e.quantizeMode = in (s.quantizeMode, P::quantizeMode);

    e.filterCutoff = in (s.filterCutoff, P::filterCutoff);
    e.filterResonance = modulated (s.filterResonance, P::filterResonance);
    e.filterDrive = modulated (s.filterDrive, P::filterDrive);
    e.vcfEgAmount = modulated (s.vcfEgAmount, P::vcfEgAmount);
    e.vcfAttack = in (s.vcfAttack, P::vcfAttack);
    e.vcfDecay = in (s.vcfDecay, P::vcfDecay);
    e.vcaAttack = in (s.vcaAttack, P::vcaAttack);
    e.vcaDecay = in (s.vcaDecay, P::vcaDecay);
    e.vcaLpgBlend = in (s.vcaLpgBlend, P::vcaLpgBlend);
    e.lpgMaterial = in (s.lpgMaterial, P::lpgMaterial);
    e.masterVolume = in (s.masterVolume, P::masterVolume);
    e.tubeGain = modulated (s.tubeGain, P::tubeGain);

    e.manualPlay = s.manualPlay.load();
    e.manualTempo = in (s.manualTempo, P::manualTempo);
    e.seqPitchMod = in (s.seqPitchMod, P::seqPitchMod);
    e.seq1Length = in (s.seq1Length, P::seq1Length);
    e.seq2Length = in (s.seq2Length, P::seq2Length);
    e.seq1Direction = in (s.seq1Direction, P::seq1Direction);
    e.seq2Direction = in (s.seq2Direction, P::seq2Direction);
    e.seq1Step = family<float> (s.seq1Step, P::seq1Step);
    for (int i = 0; i < 8; ++i)
        e.seq2StepVelocity[(size_t)i] = s.getSeq2StepVelocity (i); // derived: 1..127
    e.seqProbability = family<int> (s.seqProbability, P::seqProbability);
    e.seqRatchet = family<int> (s.seqRatchet, P::seqRatchet);
    for (int i = 0; i < 8; ++i)
        e.seqSlide[(size_t)i] = s.seqSlide[i].load();

    for (int c = 0; c < numPatchCables; ++c)
    {
        e.patchCables.source[(size_t)c] = in (s.patchSource[c], P::patchSource);
        e.patchCables.destination[(size_t)c] = in (s.patchDestination[c], P::patchDestination);
        e.patchCables.amount[(size_t)c] = in (s.patchAmount[c], P::patchAmount, c);
    }

    e.sampleHold[0] = {in (s.shRate, P::shRate), s.shSync.load(), in (s.shSlew, P::shSlew)};
    e.sampleHold[1] = {in (s.sh2Rate, P::sh2Rate), s.sh2Sync.load(), in (s.sh2Slew, P::sh2Slew)};

    e.flam = s.trigFlam.load();
    e.flamTime = in (s.trigFlamTime, P::trigFlamTime);
    e.flamLevel = in (s.trigFlamLevel, P::trigFlamLevel);
    return e;
}
