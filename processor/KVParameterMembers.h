#pragma once

#include "processor/KVParameterTable.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

// The value a row's snapshot member and state field hold, by the row's class: a float for Float,
// an integer for Int and Choice (the value or the choice index), a switch for Bool.
template<KVParam row>
using KVRowValue =
    std::tuple_element_t<static_cast<std::size_t> (parameterRow (row).kind), std::tuple<float, int, int, bool>>;

// The snapshot's atomic of a row: 32-bit integers, 32-bit floats, single bytes for switches.
template<KVParam row>
using KVRowAtomic = std::atomic<std::conditional_t<std::is_same_v<KVRowValue<row>, int>, int32_t, KVRowValue<row>>>;

// The single parameters that need no rule of their own, as X (member, Name): the snapshot gives
// each its member, get<Name> and set<Name>, the links and the state's fields follow from the same
// line. The member is the row's KVParam name; a new parameter of this kind needs only its line.
// Read as stored; the setter clamps to the row's range (a NaN float stores the default).
#define KV_PLAIN_PARAMETERS(X)                                                                                         \
    X (vco1Wave, Vco1Wave)                                                                                             \
    X (vco1Tune, Vco1Tune)                                                                                             \
    X (vco1Main, Vco1Main)                                                                                             \
    X (vco1Sub1Div, Vco1Sub1Div)                                                                                       \
    X (vco1Sub1Level, Vco1Sub1Level)                                                                                   \
    X (vco1Sub2Div, Vco1Sub2Div)                                                                                       \
    X (vco1Sub2Level, Vco1Sub2Level)                                                                                   \
    X (vco2Wave, Vco2Wave)                                                                                             \
    X (vco2Tune, Vco2Tune)                                                                                             \
    X (vco2Main, Vco2Main)                                                                                             \
    X (vco2Sub1Div, Vco2Sub1Div)                                                                                       \
    X (vco2Sub1Level, Vco2Sub1Level)                                                                                   \
    X (vco2Sub2Div, Vco2Sub2Div)                                                                                       \
    X (vco2Sub2Level, Vco2Sub2Level)                                                                                   \
    X (scaleRoot, ScaleRoot)                                                                                           \
    X (quantizeMode, QuantizeMode)                                                                                     \
    X (filterCutoff, FilterCutoff)                                                                                     \
    X (filterResonance, FilterResonance)                                                                               \
    X (filterDrive, FilterDrive)                                                                                       \
    X (vcfEgAmount, VcfEgAmount)                                                                                       \
    X (vcfAttack, VcfAttack)                                                                                           \
    X (vcfDecay, VcfDecay)                                                                                             \
    X (vcaAttack, VcaAttack)                                                                                           \
    X (vcaDecay, VcaDecay)                                                                                             \
    X (manualPlay, ManualPlay)                                                                                         \
    X (manualTempo, ManualTempo)                                                                                       \
    X (seqOctaveRange, SeqOctaveRange)                                                                                 \
    X (seq1AssignOsc, Seq1AssignOsc)                                                                                   \
    X (seq1AssignSub1, Seq1AssignSub1)                                                                                 \
    X (seq1AssignSub2, Seq1AssignSub2)                                                                                 \
    X (seq2AssignOsc, Seq2AssignOsc)                                                                                   \
    X (seq2AssignSub1, Seq2AssignSub1)                                                                                 \
    X (seq2AssignSub2, Seq2AssignSub2)                                                                                 \
    X (masterVolume, MasterVolume)                                                                                     \
    X (seq1Length, Seq1Length)                                                                                         \
    X (seq2Length, Seq2Length)                                                                                         \
    X (seq1Direction, Seq1Direction)                                                                                   \
    X (seq2Direction, Seq2Direction)                                                                                   \
    X (warmth, Warmth)                                                                                                 \
    X (warmthCharacter, WarmthCharacter)                                                                               \
    X (tubeGain, TubeGain)                                                                                             \
    X (vco1PitchEgDecay, Vco1PitchEgDecay)                                                                             \
    X (vco2PitchEgDecay, Vco2PitchEgDecay)                                                                             \
    X (seqPitchMod, SeqPitchMod)                                                                                       \
    X (shRate, ShRate)                                                                                                 \
    X (shSync, ShSync)                                                                                                 \
    X (shSlew, ShSlew)                                                                                                 \
    X (vcaLpgBlend, VcaLpgBlend)                                                                                       \
    X (lpgMaterial, LpgMaterial)                                                                                       \
    X (trigRepeat, TrigRepeat)                                                                                         \
    X (trigBurst, TrigBurst)                                                                                           \
    X (trigFlam, TrigFlam)                                                                                             \
    X (trigEcho, TrigEcho)                                                                                             \
    X (sh2Rate, Sh2Rate)                                                                                               \
    X (sh2Sync, Sh2Sync)                                                                                               \
    X (sh2Slew, Sh2Slew)

// The same, but the getter holds the value to the row's range as well.
#define KV_CLAMPED_PARAMETERS(X)                                                                                       \
    X (trigRepeatRate, TrigRepeatRate)                                                                                 \
    X (trigBurstCount, TrigBurstCount)                                                                                 \
    X (trigBurstRate, TrigBurstRate)                                                                                   \
    X (trigFlamTime, TrigFlamTime)                                                                                     \
    X (trigFlamLevel, TrigFlamLevel)                                                                                   \
    X (trigEchoTime, TrigEchoTime)                                                                                     \
    X (trigEchoFeedback, TrigEchoFeedback)

#define KV_LISTED_PARAMETERS(X) KV_PLAIN_PARAMETERS (X) KV_CLAMPED_PARAMETERS (X)
