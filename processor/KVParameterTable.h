#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

// The plug-in's host-facing parameter set as plain data: one row per parameter or
// per numbered family, with id, display name, class, range and default. Everything
// that creates, pulls, pushes, stores or resets parameters works over these rows
// and over explicit orders of them (KVParameterOrders.h), so no other code spells an id
// or a range again.
// It does not hold the parameter objects or their values (see KVParameterSnapshot).

enum class KVParameterClass
{
    Float,
    Int,
    Choice,
    Bool
};

struct KVChoiceList
{
    const char* const* texts = nullptr;
    int size = 0;
};

template<std::size_t N>
constexpr KVChoiceList choiceList (const char* const (&texts)[N])
{
    return {texts, static_cast<int> (N)};
}

// Choice texts, shared by every parameter that shows the same list. Inline, so the whole
// program has one of each, as it has one table pointing at them.
namespace KVChoiceTexts
{
inline constexpr const char* wave[] = {"Triangle", "Square", "Saw"};
inline constexpr const char* scaleRoot[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
inline constexpr const char* quantizeMode[] = {"Off",    "Chromatic", "Major",  "Minor",
                                               "Dorian", "Phrygian",  "Lydian", "Mixolydian"};
inline constexpr const char* octaveRange[] = {"+/- 1 Oct", "+/- 2 Oct", "+/- 5 Oct"};
inline constexpr const char* direction[] = {"Forward", "Reverse", "Pendulum", "Random"};
inline constexpr const char* warmthCharacter[] = {"Iron", "Tube", "Hot"};
inline constexpr const char* pitchMod[] = {"VCO1&2", "OFF", "VCO2"};
inline constexpr const char* lfoWave[] = {"Sine", "Triangle", "Saw", "Square"};
inline constexpr const char* lfoMode[] = {"Free", "Phase"};
inline constexpr const char* lpgMaterial[] = {"Hard", "Wood", "Soft"};
inline constexpr const char* triggerRate[] = {"1/8", "1/16", "1/32", "1/64"};
inline constexpr const char* echoTime[] = {"1/8", "1/8T", "1/16", "1/16T", "1/32"};
inline constexpr const char* loopLength[] = {"8", "4", "3", "2"};
inline constexpr const char* patchSource[] = {"Off",           "Pitch Seq",     "Velocity",   "VCF EG",     "VCA EG",
                                              "VCO1 Pitch EG", "VCO2 Pitch EG", "VCO1 Audio", "VCO2 Audio", "Noise",
                                              "Gate",          "Keytrack",      "LFO 1",      "LFO 2",      "LFO 3",
                                              "LFO 4",         "Mod Wheel",     "S&H 1",      "S&H 2"};
// clang-format off
inline constexpr const char* patchDestination[] = {
    "Off",             "VCO1 Pitch",      "VCO2 Pitch",      "VCO1 Pitch EG Amt", "VCO2 Pitch EG Amt",
    "VCO1 EG Decay",   "VCO2 EG Decay",   "VCO1 -> VCO2 FM", "Noise Level",       "Filter Cutoff",
    "Filter Resonance", "Filter Drive",   "VCF EG Amount",   "VCF Decay",         "VCA Decay",
    "VCO1 Level",      "VCO2 Level",      "Master Volume",   "Tube Gain",         "Hard Sync",
    "LFO 1 Rate",      "LFO 2 Rate",      "LFO 3 Rate",      "LFO 4 Rate",
    "Pitch Step 1",    "Pitch Step 2",    "Pitch Step 3",    "Pitch Step 4",
    "Pitch Step 5",    "Pitch Step 6",    "Pitch Step 7",    "Pitch Step 8",
    "Velocity Step 1", "Velocity Step 2", "Velocity Step 3", "Velocity Step 4",
    "Velocity Step 5", "Velocity Step 6", "Velocity Step 7", "Velocity Step 8",
    "Flam Time",
};
// clang-format on
} // namespace KVChoiceTexts

// The parameter table: one line per parameter or numbered family, in row order, as
// X (member, Name, kind, row). member is the row's KVParam and the name of its snapshot member,
// state field and engine setting; Name makes its getter and setter (getName, setName); kind says
// what the rest of the code makes of it:
//   plain      a snapshot member read as stored with a clamping setter, its link, its state
//              field and the engine's setting held to the row, all from this line;
//   clamped    the same, the getter clamping too;
//   modulated  plain, but the engine's setting also carries the row's range, to which it
//              holds what modulation adds;
//   ownLink    plain, but its link, which stores with a rule of the row's own, is written by
//              hand (KVParameterLinks.cpp);
//   own        a family, or a row with a rule of its own: written by hand.
// row is the id, display name, class, range and default. A new single parameter without a
// rule of its own is one plain line here, placed last in host order, pulled before DAW sync
// and set to its default by the init patch unless the orders and the INIT list name it; its
// state block stays to be written (KVProcessorState.h).
// XK (key, member, Name, kind, row) is a row whose id, snapshot member and getter keep the
// name of an older meaning; key, the name of its KVParam, state field and engine setting, says
// what it sets now.
// clang-format off
#define KV_PARAMETER_TABLE(X, XK) \
    X (vco1Wave, Vco1Wave, plain, choiceRow ("vco1_wave", "VCO1 Wave", choiceList (T::wave), 0)) \
    X (vco1Tune, Vco1Tune, plain, floatRow ("vco1_tune", "VCO1 Tune", -60.0f, 60.0f, 1.0f, 0.0f)) \
    X (vco1Main, Vco1Main, modulated, floatRow ("vco1_main", "VCO1 Main Level", 0.0f, 1.0f, 0.01f, 0.58f)) \
    X (vco1Sub1Div, Vco1Sub1Div, plain, intRow ("vco1_sub1_div", "VCO1 Legacy Pitch EG Decay", 1, 16, 2)) \
    XK (vco1PitchEgAmount, vco1Sub1Level, Vco1Sub1Level, plain, floatRow ("vco1_sub1_level", "VCO1 Pitch EG Amount", 0.0f, 1.0f, 0.01f, 0.72f)) \
    X (vco1Sub2Div, Vco1Sub2Div, plain, intRow ("vco1_sub2_div", "VCO1 SUB2 Division", 1, 16, 3)) \
    XK (noiseLevel, vco1Sub2Level, Vco1Sub2Level, modulated, floatRow ("vco1_sub2_level", "Noise Level", 0.0f, 1.0f, 0.01f, 0.0f)) \
    X (vco2Wave, Vco2Wave, plain, choiceRow ("vco2_wave", "VCO2 Wave", choiceList (T::wave), 0)) \
    X (vco2Tune, Vco2Tune, plain, floatRow ("vco2_tune", "VCO2 Tune", -60.0f, 60.0f, 1.0f, 7.0f)) \
    X (vco2Main, Vco2Main, modulated, floatRow ("vco2_main", "VCO2 Main Level", 0.0f, 1.0f, 0.01f, 0.44f)) \
    X (vco2Sub1Div, Vco2Sub1Div, plain, intRow ("vco2_sub1_div", "VCO2 Legacy Pitch EG Decay", 1, 16, 2)) \
    XK (vco2PitchEgAmount, vco2Sub1Level, Vco2Sub1Level, plain, floatRow ("vco2_sub1_level", "VCO2 Pitch EG Amount", 0.0f, 1.0f, 0.01f, 0.42f)) \
    XK (hardSync, vco2Sub2Div, Vco2Sub2Div, plain, intRow ("vco2_sub2_div", "VCO2 Hard Sync", 0, 1, 0)) \
    XK (fmAmount, vco2Sub2Level, Vco2Sub2Level, plain, floatRow ("vco2_sub2_level", "VCO1 to VCO2 FM", 0.0f, 1.0f, 0.01f, 0.0f)) \
    X (scaleRoot, ScaleRoot, plain, choiceRow ("scale_root", "Scale Root", choiceList (T::scaleRoot), 0)) \
    X (quantizeMode, QuantizeMode, plain, choiceRow ("quantize_mode", "Scale", choiceList (T::quantizeMode), 0)) \
    X (filterCutoff, FilterCutoff, plain, floatRow ("filter_cutoff", "Filter Cutoff", 20.0f, 18000.0f, 1.0f, 7000.0f, 1000.0f)) \
    X (filterResonance, FilterResonance, modulated, floatRow ("filter_resonance", "Filter Resonance", 0.0f, 1.0f, 0.001f, 0.22f)) \
    X (filterDrive, FilterDrive, modulated, floatRow ("filter_drive", "Filter Drive", 0.5f, 4.0f, 0.01f, 1.55f)) \
    X (vcfEgAmount, VcfEgAmount, modulated, floatRow ("vcf_eg_amount", "VCF EG Amount", -1.0f, 1.0f, 0.01f, 0.35f)) \
    X (vcfAttack, VcfAttack, plain, floatRow ("vcf_attack", "VCF Attack", 0.00005f, 5.0f, 0.0f, 0.0005f, 0.015f)) \
    X (vcfDecay, VcfDecay, plain, floatRow ("vcf_decay", "VCF Decay", 0.001f, 8.0f, 0.0f, 0.18f, 0.12f)) \
    X (vcaAttack, VcaAttack, plain, floatRow ("vca_attack", "VCA Attack", 0.00005f, 5.0f, 0.0f, 0.0005f, 0.015f)) \
    X (vcaDecay, VcaDecay, plain, floatRow ("vca_decay", "VCA Decay", 0.001f, 8.0f, 0.0f, 0.24f, 0.12f)) \
    X (dawSync, DawSync, own, boolRow ("daw_sync", "DAW Sync", true)) \
    X (manualPlay, ManualPlay, plain, boolRow ("manual_play", "Manual Play", false)) \
    X (manualTempo, ManualTempo, plain, floatRow ("manual_tempo", "Manual Tempo", 20.0f, 3000.0f, 1.0f, 120.0f, 180.0f)) \
    X (seqOctaveRange, SeqOctaveRange, plain, choiceRow ("seq_octave_range", "SEQ Octave Range", choiceList (T::octaveRange), 0)) \
    X (seq1Step, Seq1Step, own, family (floatRow ("seq1_step", "SEQ1 Step ", -1.0f, 1.0f, 0.01f, 0.0f), "", "", {0.0f, 0.25f, -0.2f, 0.4f, 0.1f, -0.35f, 0.3f, -0.1f})) \
    X (seq2Step, Seq2Step, own, family (floatRow ("seq2_step", "SEQ2 Step ", -1.0f, 1.0f, 0.01f, 0.0f), "", "", {0.0f, -0.25f, 0.3f, 0.5f, -0.15f, 0.2f, -0.4f, 0.1f})) \
    X (seq1AssignOsc, Seq1AssignOsc, plain, boolRow ("seq1_assign_osc", "SEQ1 Assign OSC1", true)) \
    X (seq1AssignSub1, Seq1AssignSub1, plain, boolRow ("seq1_assign_sub1", "SEQ1 Assign SUB1", false)) \
    X (seq1AssignSub2, Seq1AssignSub2, plain, boolRow ("seq1_assign_sub2", "SEQ1 Assign SUB2", false)) \
    X (seq2AssignOsc, Seq2AssignOsc, plain, boolRow ("seq2_assign_osc", "SEQ2 Assign OSC2", true)) \
    X (seq2AssignSub1, Seq2AssignSub1, plain, boolRow ("seq2_assign_sub1", "SEQ2 Assign SUB1", false)) \
    X (seq2AssignSub2, Seq2AssignSub2, plain, boolRow ("seq2_assign_sub2", "SEQ2 Assign SUB2", false)) \
    X (rhythmDivision, RhythmDivision, own, family (intRow ("rhythm", "Rhythm ", 1, 16, 0), "_division", " Division", {2, 3, 3, 5, 5, 7, 8, 11})) \
    X (rhythmToSeq1, RhythmToSeq1, own, family (boolRow ("rhythm", "Rhythm ", false), "_to_seq1", " to SEQ1", {1, 1, 0, 0, 0, 0, 0, 0})) \
    X (rhythmToSeq2, RhythmToSeq2, own, family (boolRow ("rhythm", "Rhythm ", false), "_to_seq2", " to SEQ2", {0, 0, 1, 1, 0, 0, 0, 0})) \
    X (patchSource, PatchSource, own, family (choiceRow ("patch", "Patch ", choiceList (T::patchSource), 0), "_source", " Source", all (0.0f))) \
    X (patchDestination, PatchDestination, own, family (choiceRow ("patch", "Patch ", choiceList (T::patchDestination), 0), "_destination", " Destination", all (0.0f))) \
    X (patchAmount, PatchAmount, own, family (floatRow ("patch", "Patch ", -1.0f, 1.0f, 0.01f, 0.0f), "_amount", " Amount", all (0.0f))) \
    X (masterVolume, MasterVolume, plain, floatRow ("master_volume", "Master Volume", 0.0f, 1.0f, 0.01f, 1.0f)) \
    X (seq1Length, Seq1Length, ownLink, intRow ("seq1_length", "SEQ1 Length", 1, 8, 8)) \
    X (seq2Length, Seq2Length, plain, intRow ("seq2_length", "SEQ2 Length", 1, 8, 8)) \
    X (seq1Direction, Seq1Direction, ownLink, choiceRow ("seq1_direction", "SEQ1 Direction", choiceList (T::direction), 0)) \
    X (seq2Direction, Seq2Direction, plain, choiceRow ("seq2_direction", "SEQ2 Direction", choiceList (T::direction), 0)) \
    X (warmth, Warmth, plain, floatRow ("warmth", "Warmth", 0.0f, 1.0f, 0.01f, 0.0f)) \
    X (warmthCharacter, WarmthCharacter, plain, choiceRow ("warmth_character", "Warmth Character", choiceList (T::warmthCharacter), 0)) \
    X (tubeGain, TubeGain, modulated, floatRow ("tube_gain", "12AX7 Tube Gain", 0.0f, 1.0f, 0.01f, 0.0f)) \
    X (seqNoteMin, SeqNoteMin, own, intRow ("seq_note_min", "SEQ Note Min", -60, 59, -12)) \
    X (seqNoteMax, SeqNoteMax, own, intRow ("seq_note_max", "SEQ Note Max", -59, 60, 12)) \
    X (vco1PitchEgDecay, Vco1PitchEgDecay, plain, floatRow ("vco1_pitch_eg_decay", "VCO1 Pitch EG Decay", 0.005f, 2.0f, 0.0f, 0.03f, 0.12f)) \
    X (vco2PitchEgDecay, Vco2PitchEgDecay, plain, floatRow ("vco2_pitch_eg_decay", "VCO2 Pitch EG Decay", 0.005f, 2.0f, 0.0f, 0.03f, 0.12f)) \
    X (seqVelocityMin, SeqVelocityMin, own, intRow ("seq_velocity_min", "SEQ Velocity Min", 1, 126, 1)) \
    X (seqVelocityMax, SeqVelocityMax, own, intRow ("seq_velocity_max", "SEQ Velocity Max", 2, 127, 127)) \
    X (seqPitchMod, SeqPitchMod, plain, choiceRow ("seq_pitch_mod", "SEQ Pitch Mod", choiceList (T::pitchMod), 0)) \
    X (seqProbability, SeqProbability, own, family (intRow ("seq_probability", "SEQ Probability ", 0, 100, 0), "", "", all (100.0f))) \
    X (seqRatchet, SeqRatchet, own, family (intRow ("seq_ratchet", "SEQ Ratchet ", 1, 4, 0), "", "", all (1.0f))) \
    X (seqSlide, SeqSlide, own, family (boolRow ("seq_slide", "SEQ Slide ", false), "", "", all (0.0f))) \
    X (lfoRate, LfoRate, own, family (floatRow ("lfo", "LFO ", 0.0f, 1.0f, 0.001f, 0.0f), "_rate", " Rate", {0.56f, 0.3f, 0.42f, 0.68f}, 4)) \
    X (lfoSync, LfoSync, own, family (boolRow ("lfo", "LFO ", false), "_sync", " Sync", {1, 0, 0, 0}, 4)) \
    X (lfoWave, LfoWave, own, family (choiceRow ("lfo", "LFO ", choiceList (T::lfoWave), 0), "_wave", " Wave", {0, 1, 1, 1}, 4)) \
    X (lfoMode, LfoMode, own, choiceRow ("lfo_mode", "Quad LFO Mode", choiceList (T::lfoMode), 0)) \
    X (shRate, ShRate, plain, floatRow ("sh_rate", "S&H Rate", 0.0f, 1.0f, 0.001f, 0.48f)) \
    X (shSync, ShSync, plain, boolRow ("sh_sync", "S&H Sync", true)) \
    X (shSlew, ShSlew, plain, floatRow ("sh_slew", "S&H Slew", 0.0f, 1.0f, 0.001f, 0.08f)) \
    X (vcaLpgBlend, VcaLpgBlend, plain, floatRow ("vca_lpg_blend", "VCA / LPG", 0.0f, 1.0f, 0.001f, 0.0f)) \
    X (lpgMaterial, LpgMaterial, plain, choiceRow ("lpg_material", "LPG Material", choiceList (T::lpgMaterial), 1)) \
    X (trigRepeat, TrigRepeat, ownLink, boolRow ("trig_repeat", "Trigger Repeat", false)) \
    X (trigRepeatRate, TrigRepeatRate, clamped, choiceRow ("trig_repeat_rate", "Repeat Rate", choiceList (T::triggerRate), 1)) \
    X (trigBurst, TrigBurst, ownLink, boolRow ("trig_burst", "Burst", false)) \
    X (trigBurstCount, TrigBurstCount, clamped, intRow ("trig_burst_count", "Burst Count", 2, 8, 3)) \
    X (trigBurstRate, TrigBurstRate, clamped, choiceRow ("trig_burst_rate", "Burst Rate", choiceList (T::triggerRate), 2)) \
    X (trigFlam, TrigFlam, plain, boolRow ("trig_flam", "Flam", false)) \
    X (trigFlamTime, TrigFlamTime, clamped, floatRow ("trig_flam_time", "Flam Time", 3.0f, 80.0f, 0.1f, 18.0f)) \
    X (trigFlamLevel, TrigFlamLevel, clamped, floatRow ("trig_flam_level", "Flam Level", 0.1f, 1.0f, 0.01f, 0.7f)) \
    X (trigEcho, TrigEcho, ownLink, boolRow ("trig_echo", "Trigger Echo", false)) \
    X (trigEchoTime, TrigEchoTime, clamped, choiceRow ("trig_echo_time", "Echo Time", choiceList (T::echoTime), 0)) \
    X (trigEchoFeedback, TrigEchoFeedback, clamped, floatRow ("trig_echo_feedback", "Echo Feedback", 0.0f, 0.9f, 0.01f, 0.45f)) \
    X (sh2Rate, Sh2Rate, plain, floatRow ("sh2_rate", "S&H 2 Rate", 0.0f, 1.0f, 0.001f, 0.64f)) \
    X (sh2Sync, Sh2Sync, plain, boolRow ("sh2_sync", "S&H 2 Sync", true)) \
    X (sh2Slew, Sh2Slew, plain, floatRow ("sh2_slew", "S&H 2 Slew", 0.0f, 1.0f, 0.001f, 0.18f)) \
    X (shLoop, ShLoop, own, boolRow ("sh_loop", "S&H Loop", false)) \
    X (sh2Loop, Sh2Loop, own, boolRow ("sh2_loop", "S&H 2 Loop", false)) \
    X (shLoopLength, ShLoopLength, own, choiceRow ("sh_loop_length", "S&H Loop Length", choiceList (T::loopLength), 0)) \
    X (sh2LoopLength, Sh2LoopLength, own, choiceRow ("sh2_loop_length", "S&H 2 Loop Length", choiceList (T::loopLength), 0))
// clang-format on

// One row per parameter or family, named after the family's snapshot member or, on an XK line,
// after what the row sets.
// clang-format off
enum class KVParam
{
#define KV_PARAMETER_KEY(member, Name, kind, row) member,
#define KV_PARAMETER_RENAMED_KEY(key, member, Name, kind, row) key,
    KV_PARAMETER_TABLE (KV_PARAMETER_KEY, KV_PARAMETER_RENAMED_KEY)
#undef KV_PARAMETER_RENAMED_KEY
#undef KV_PARAMETER_KEY
    count
};
// clang-format on

constexpr int numParameterRows = static_cast<int> (KVParam::count);

// A family's id is idPrefix + N + idSuffix and its name namePrefix + N + nameSuffix,
// N = 1..count; a single parameter has count 1 and its whole id in idPrefix.
struct KVParameterRow
{
    KVParameterClass kind = KVParameterClass::Float;
    const char* idPrefix = "";
    const char* idSuffix = "";
    const char* namePrefix = "";
    const char* nameSuffix = "";
    int count = 1;
    float minimum = 0.0f;    // Float and Int; Choice 0, Bool 0
    float maximum = 1.0f;    // Float and Int; Choice size - 1, Bool 1
    float interval = 0.0f;   // Float only; 0 is continuous
    float skewCentre = 0.0f; // Float only; 0 is no skew
    KVChoiceList choices;
    std::array<float, 8> defaults{}; // plain value, index or 0/1, per family member

    constexpr bool isFamily() const { return count > 1; }
    constexpr float defaultAt (int index) const
    {
        return defaults[static_cast<std::size_t> (index < count ? index : 0)];
    }
};

// One parameter: its row and its 0-based number within the family.
struct KVParameterRef
{
    KVParam row = KVParam::count;
    int index = 0;
};

namespace KVParameterRows
{
constexpr KVParameterRow floatRow (const char* id, const char* name, float minimum, float maximum, float interval,
                                   float defaultValue, float skewCentre = 0.0f)
{
    KVParameterRow r;
    r.kind = KVParameterClass::Float;
    r.idPrefix = id;
    r.namePrefix = name;
    r.minimum = minimum;
    r.maximum = maximum;
    r.interval = interval;
    r.skewCentre = skewCentre;
    r.defaults[0] = defaultValue;
    return r;
}

constexpr KVParameterRow intRow (const char* id, const char* name, int minimum, int maximum, int defaultValue)
{
    KVParameterRow r;
    r.kind = KVParameterClass::Int;
    r.idPrefix = id;
    r.namePrefix = name;
    r.minimum = static_cast<float> (minimum);
    r.maximum = static_cast<float> (maximum);
    r.interval = 1.0f;
    r.defaults[0] = static_cast<float> (defaultValue);
    return r;
}

constexpr KVParameterRow choiceRow (const char* id, const char* name, KVChoiceList choices, int defaultIndex)
{
    KVParameterRow r;
    r.kind = KVParameterClass::Choice;
    r.idPrefix = id;
    r.namePrefix = name;
    r.minimum = 0.0f;
    r.maximum = static_cast<float> (choices.size - 1);
    r.interval = 1.0f;
    r.choices = choices;
    r.defaults[0] = static_cast<float> (defaultIndex);
    return r;
}

constexpr KVParameterRow boolRow (const char* id, const char* name, bool defaultValue)
{
    KVParameterRow r;
    r.kind = KVParameterClass::Bool;
    r.idPrefix = id;
    r.namePrefix = name;
    r.minimum = 0.0f;
    r.maximum = 1.0f;
    r.interval = 1.0f;
    r.defaults[0] = defaultValue ? 1.0f : 0.0f;
    return r;
}

// Turns a row into a family: id and name pieces around the number, a default per member.
constexpr KVParameterRow family (KVParameterRow r, const char* idSuffix, const char* nameSuffix,
                                 std::array<float, 8> defaults, int count = 8)
{
    r.idSuffix = idSuffix;
    r.nameSuffix = nameSuffix;
    r.count = count;
    r.defaults = defaults;
    return r;
}

constexpr std::array<float, 8> all (float v)
{
    return {v, v, v, v, v, v, v, v};
}

using P = KVParam;
namespace T = KVChoiceTexts;

// In KVParam order: both expand the same lines.
inline constexpr KVParameterRow table[] = {
#define KV_PARAMETER_ROW(member, Name, kind, row) row,
#define KV_PARAMETER_RENAMED_ROW(key, member, Name, kind, row) row,
    KV_PARAMETER_TABLE (KV_PARAMETER_ROW, KV_PARAMETER_RENAMED_ROW)
#undef KV_PARAMETER_RENAMED_ROW
#undef KV_PARAMETER_ROW
};

constexpr int countParameters()
{
    int n = 0;
    for (const auto& row : table)
        n += row.count;
    return n;
}
} // namespace KVParameterRows

// Every single parameter and every member of a family.
constexpr int numParameters = KVParameterRows::countParameters();

constexpr const KVParameterRow& parameterRow (KVParam key)
{
    return KVParameterRows::table[static_cast<int> (key)];
}

constexpr const KVParameterRow& parameterRow (KVParameterRef ref)
{
    return parameterRow (ref.row);
}

constexpr bool sameParameter (KVParameterRef a, KVParameterRef b)
{
    return a.row == b.row && a.index == b.index;
}

// True when the ref names one parameter of the set: a row of the table and a member of its family.
constexpr bool namesParameter (KVParameterRef ref)
{
    const auto row = static_cast<int> (ref.row);
    return row >= 0 && row < numParameterRows && ref.index >= 0 && ref.index < parameterRow (ref).count;
}

// Every parameter numbered in row order, a family's members one after another, from 0. The
// processor keeps its parameter objects at these numbers.
namespace KVParameterRows
{
constexpr std::array<int, numParameterRows + 1> firstSlotOfEachRow()
{
    std::array<int, numParameterRows + 1> first{};
    for (std::size_t r = 0; r < static_cast<std::size_t> (numParameterRows); ++r)
        first[r + 1] = first[r] + table[r].count;
    return first;
}

inline constexpr auto firstSlots = firstSlotOfEachRow();
} // namespace KVParameterRows

constexpr int parameterSlot (KVParameterRef ref)
{
    return KVParameterRows::firstSlots[static_cast<std::size_t> (ref.row)] + ref.index;
}

// A parameter's id or display name as plain text: a single parameter's whole text, or a family's
// prefix, the member's number (1-based, decimal) and suffix. Plain data, so code that does not
// link the plug-in (the command-line host) can list the ids too.
struct KVParameterText
{
    static constexpr std::size_t capacity = 40; // with the terminating zero; every text of the table fits

    std::array<char, capacity> chars{};
    std::size_t length = 0;
    bool truncated = false;

    constexpr const char* c_str() const { return chars.data(); }

    constexpr void append (char c)
    {
        if (length + 1 < capacity)
            chars[length++] = c;
        else
            truncated = true;
    }

    constexpr void append (const char* text)
    {
        for (; *text != 0; ++text)
            append (*text);
    }

    constexpr void appendNumber (int number)
    {
        if (number >= 10)
            appendNumber (number / 10);
        append (static_cast<char> ('0' + number % 10));
    }
};

constexpr KVParameterText joinedParameterText (KVParameterRef ref, const char* prefix, const char* suffix)
{
    KVParameterText text;
    text.append (prefix);
    if (parameterRow (ref).isFamily())
    {
        text.appendNumber (ref.index + 1);
        text.append (suffix);
    }
    return text;
}

constexpr KVParameterText parameterIdText (KVParameterRef ref)
{
    const auto& row = parameterRow (ref);
    return joinedParameterText (ref, row.idPrefix, row.idSuffix);
}

constexpr KVParameterText parameterNameText (KVParameterRef ref)
{
    const auto& row = parameterRow (ref);
    return joinedParameterText (ref, row.namePrefix, row.nameSuffix);
}

namespace KVParameterRows
{
constexpr bool everyTextFits()
{
    for (int r = 0; r < numParameterRows; ++r)
        for (int i = 0; i < table[r].count; ++i)
        {
            const KVParameterRef ref{static_cast<KVParam> (r), i};
            if (parameterIdText (ref).truncated || parameterNameText (ref).truncated)
                return false;
        }
    return true;
}

static_assert (everyTextFits(), "KVParameterText::capacity holds every id and display name");
} // namespace KVParameterRows

// A row's default as a value of type T (a switch is on from 0.5), for the family member index.
template<typename T>
constexpr T parameterDefault (KVParam key, int index = 0)
{
    const auto value = parameterRow (key).defaultAt (index);
    if constexpr (std::is_same_v<T, bool>)
        return value >= 0.5f;
    else
        return static_cast<T> (value);
}

// The defaults of a family's first N members, in number order.
template<typename T, std::size_t N>
constexpr std::array<T, N> parameterDefaults (KVParam key)
{
    std::array<T, N> values{};
    for (std::size_t i = 0; i < N; ++i)
        values[i] = parameterDefault<T> (key, static_cast<int> (i));
    return values;
}
