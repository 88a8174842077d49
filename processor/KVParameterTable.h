#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <type_traits>

// The plug-in's host-facing parameter set as plain data: one row per parameter or
// per numbered family, with id, display name, class, range and default. Everything
// that creates, pulls, pushes, stores or resets parameters works over these rows
// and over explicit orders of them, so no other code spells an id or a range again.
// It does not hold the parameter objects or their values (see KVParameterSnapshot).

enum class KVParameterClass
{
    Float,
    Int,
    Choice,
    Bool
};

// One row per parameter or family, named after the family's snapshot member.
enum class KVParam
{
    vco1Wave,
    vco1Tune,
    vco1Main,
    vco1Sub1Div,
    vco1Sub1Level,
    vco1Sub2Div,
    vco1Sub2Level,
    vco2Wave,
    vco2Tune,
    vco2Main,
    vco2Sub1Div,
    vco2Sub1Level,
    vco2Sub2Div,
    vco2Sub2Level,
    scaleRoot,
    quantizeMode,
    filterCutoff,
    filterResonance,
    filterDrive,
    vcfEgAmount,
    vcfAttack,
    vcfDecay,
    vcaAttack,
    vcaDecay,
    dawSync,
    manualPlay,
    manualTempo,
    seqOctaveRange,
    seq1Step,
    seq2Step,
    seq1AssignOsc,
    seq1AssignSub1,
    seq1AssignSub2,
    seq2AssignOsc,
    seq2AssignSub1,
    seq2AssignSub2,
    rhythmDivision,
    rhythmToSeq1,
    rhythmToSeq2,
    patchSource,
    patchDestination,
    patchAmount,
    masterVolume,
    seq1Length,
    seq2Length,
    seq1Direction,
    seq2Direction,
    warmth,
    warmthCharacter,
    tubeGain,
    seqNoteMin,
    seqNoteMax,
    vco1PitchEgDecay,
    vco2PitchEgDecay,
    seqVelocityMin,
    seqVelocityMax,
    seqPitchMod,
    seqProbability,
    seqRatchet,
    seqSlide,
    lfoRate,
    lfoSync,
    lfoWave,
    lfoMode,
    shRate,
    shSync,
    shSlew,
    vcaLpgBlend,
    lpgMaterial,
    trigRepeat,
    trigRepeatRate,
    trigBurst,
    trigBurstCount,
    trigBurstRate,
    trigFlam,
    trigFlamTime,
    trigFlamLevel,
    trigEcho,
    trigEchoTime,
    trigEchoFeedback,
    sh2Rate,
    sh2Sync,
    sh2Slew,
    shLoop,
    sh2Loop,
    shLoopLength,
    sh2LoopLength,
    count
};

constexpr int numParameterRows = static_cast<int> (KVParam::count);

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

// Choice texts, shared by every parameter that shows the same list.
namespace KVChoiceTexts
{
constexpr const char* wave[] = {"Triangle", "Square", "Saw"};
constexpr const char* scaleRoot[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
constexpr const char* quantizeMode[] = {"Off",    "Chromatic", "Major",  "Minor",
                                        "Dorian", "Phrygian",  "Lydian", "Mixolydian"};
constexpr const char* octaveRange[] = {"+/- 1 Oct", "+/- 2 Oct", "+/- 5 Oct"};
constexpr const char* direction[] = {"Forward", "Reverse", "Pendulum", "Random"};
constexpr const char* warmthCharacter[] = {"Iron", "Tube", "Hot"};
constexpr const char* pitchMod[] = {"VCO1&2", "OFF", "VCO2"};
constexpr const char* lfoWave[] = {"Sine", "Triangle", "Saw", "Square"};
constexpr const char* lfoMode[] = {"Free", "Phase"};
constexpr const char* lpgMaterial[] = {"Hard", "Wood", "Soft"};
constexpr const char* triggerRate[] = {"1/8", "1/16", "1/32", "1/64"};
constexpr const char* echoTime[] = {"1/8", "1/8T", "1/16", "1/16T", "1/32"};
constexpr const char* loopLength[] = {"8", "4", "3", "2"};
constexpr const char* patchSource[] = {"Off",           "Pitch Seq",     "Velocity",   "VCF EG",     "VCA EG",
                                       "VCO1 Pitch EG", "VCO2 Pitch EG", "VCO1 Audio", "VCO2 Audio", "Noise",
                                       "Gate",          "Keytrack",      "LFO 1",      "LFO 2",      "LFO 3",
                                       "LFO 4",         "Mod Wheel",     "S&H 1",      "S&H 2"};
// clang-format off
constexpr const char* patchDestination[] = {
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

// A family's id is idPrefix + N + idSuffix and its name namePrefix + N + nameSuffix,
// N = 1..count; a single parameter has count 1 and its whole id in idPrefix.
struct KVParameterRow
{
    KVParam key = KVParam::count;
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
constexpr KVParameterRow floatRow (KVParam key, const char* id, const char* name, float minimum, float maximum,
                                   float interval, float defaultValue, float skewCentre = 0.0f)
{
    KVParameterRow r;
    r.key = key;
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

constexpr KVParameterRow intRow (KVParam key, const char* id, const char* name, int minimum, int maximum,
                                 int defaultValue)
{
    KVParameterRow r;
    r.key = key;
    r.kind = KVParameterClass::Int;
    r.idPrefix = id;
    r.namePrefix = name;
    r.minimum = static_cast<float> (minimum);
    r.maximum = static_cast<float> (maximum);
    r.interval = 1.0f;
    r.defaults[0] = static_cast<float> (defaultValue);
    return r;
}

constexpr KVParameterRow choiceRow (KVParam key, const char* id, const char* name, KVChoiceList choices,
                                    int defaultIndex)
{
    KVParameterRow r;
    r.key = key;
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

constexpr KVParameterRow boolRow (KVParam key, const char* id, const char* name, bool defaultValue)
{
    KVParameterRow r;
    r.key = key;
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

inline constexpr KVParameterRow table[] = {
    choiceRow (P::vco1Wave, "vco1_wave", "VCO1 Wave", choiceList (T::wave), 0),
    floatRow (P::vco1Tune, "vco1_tune", "VCO1 Tune", -60.0f, 60.0f, 1.0f, 0.0f),
    floatRow (P::vco1Main, "vco1_main", "VCO1 Main Level", 0.0f, 1.0f, 0.01f, 0.58f),
    intRow (P::vco1Sub1Div, "vco1_sub1_div", "VCO1 Legacy Pitch EG Decay", 1, 16, 2),
    floatRow (P::vco1Sub1Level, "vco1_sub1_level", "VCO1 Pitch EG Amount", 0.0f, 1.0f, 0.01f, 0.72f),
    intRow (P::vco1Sub2Div, "vco1_sub2_div", "VCO1 SUB2 Division", 1, 16, 3),
    floatRow (P::vco1Sub2Level, "vco1_sub2_level", "Noise Level", 0.0f, 1.0f, 0.01f, 0.0f),
    choiceRow (P::vco2Wave, "vco2_wave", "VCO2 Wave", choiceList (T::wave), 0),
    floatRow (P::vco2Tune, "vco2_tune", "VCO2 Tune", -60.0f, 60.0f, 1.0f, 7.0f),
    floatRow (P::vco2Main, "vco2_main", "VCO2 Main Level", 0.0f, 1.0f, 0.01f, 0.44f),
    intRow (P::vco2Sub1Div, "vco2_sub1_div", "VCO2 Legacy Pitch EG Decay", 1, 16, 2),
    floatRow (P::vco2Sub1Level, "vco2_sub1_level", "VCO2 Pitch EG Amount", 0.0f, 1.0f, 0.01f, 0.42f),
    intRow (P::vco2Sub2Div, "vco2_sub2_div", "VCO2 Hard Sync", 0, 1, 0),
    floatRow (P::vco2Sub2Level, "vco2_sub2_level", "VCO1 to VCO2 FM", 0.0f, 1.0f, 0.01f, 0.0f),
    choiceRow (P::scaleRoot, "scale_root", "Scale Root", choiceList (T::scaleRoot), 0),
    choiceRow (P::quantizeMode, "quantize_mode", "Scale", choiceList (T::quantizeMode), 0),
    floatRow (P::filterCutoff, "filter_cutoff", "Filter Cutoff", 20.0f, 18000.0f, 1.0f, 7000.0f, 1000.0f),
    floatRow (P::filterResonance, "filter_resonance", "Filter Resonance", 0.0f, 1.0f, 0.001f, 0.22f),
    floatRow (P::filterDrive, "filter_drive", "Filter Drive", 0.5f, 4.0f, 0.01f, 1.55f),
    floatRow (P::vcfEgAmount, "vcf_eg_amount", "VCF EG Amount", -1.0f, 1.0f, 0.01f, 0.35f),
    floatRow (P::vcfAttack, "vcf_attack", "VCF Attack", 0.00005f, 5.0f, 0.0f, 0.0005f, 0.015f),
    floatRow (P::vcfDecay, "vcf_decay", "VCF Decay", 0.001f, 8.0f, 0.0f, 0.18f, 0.12f),
    floatRow (P::vcaAttack, "vca_attack", "VCA Attack", 0.00005f, 5.0f, 0.0f, 0.0005f, 0.015f),
    floatRow (P::vcaDecay, "vca_decay", "VCA Decay", 0.001f, 8.0f, 0.0f, 0.24f, 0.12f),
    boolRow (P::dawSync, "daw_sync", "DAW Sync", true),
    boolRow (P::manualPlay, "manual_play", "Manual Play", false),
    floatRow (P::manualTempo, "manual_tempo", "Manual Tempo", 20.0f, 3000.0f, 1.0f, 120.0f, 180.0f),
    choiceRow (P::seqOctaveRange, "seq_octave_range", "SEQ Octave Range", choiceList (T::octaveRange), 0),
    family (floatRow (P::seq1Step, "seq1_step", "SEQ1 Step ", -1.0f, 1.0f, 0.01f, 0.0f), "", "",
            {0.0f, 0.25f, -0.2f, 0.4f, 0.1f, -0.35f, 0.3f, -0.1f}),
    family (floatRow (P::seq2Step, "seq2_step", "SEQ2 Step ", -1.0f, 1.0f, 0.01f, 0.0f), "", "",
            {0.0f, -0.25f, 0.3f, 0.5f, -0.15f, 0.2f, -0.4f, 0.1f}),
    boolRow (P::seq1AssignOsc, "seq1_assign_osc", "SEQ1 Assign OSC1", true),
    boolRow (P::seq1AssignSub1, "seq1_assign_sub1", "SEQ1 Assign SUB1", false),
    boolRow (P::seq1AssignSub2, "seq1_assign_sub2", "SEQ1 Assign SUB2", false),
    boolRow (P::seq2AssignOsc, "seq2_assign_osc", "SEQ2 Assign OSC2", true),
    boolRow (P::seq2AssignSub1, "seq2_assign_sub1", "SEQ2 Assign SUB1", false),
    boolRow (P::seq2AssignSub2, "seq2_assign_sub2", "SEQ2 Assign SUB2", false),
    family (intRow (P::rhythmDivision, "rhythm", "Rhythm ", 1, 16, 0), "_division", " Division",
            {2, 3, 3, 5, 5, 7, 8, 11}),
    family (boolRow (P::rhythmToSeq1, "rhythm", "Rhythm ", false), "_to_seq1", " to SEQ1", {1, 1, 0, 0, 0, 0, 0, 0}),
    family (boolRow (P::rhythmToSeq2, "rhythm", "Rhythm ", false), "_to_seq2", " to SEQ2", {0, 0, 1, 1, 0, 0, 0, 0}),
    family (choiceRow (P::patchSource, "patch", "Patch ", choiceList (T::patchSource), 0), "_source", " Source",
            all (0.0f)),
    family (choiceRow (P::patchDestination, "patch", "Patch ", choiceList (T::patchDestination), 0), "_destination",
            " Destination", all (0.0f)),
    family (floatRow (P::patchAmount, "patch", "Patch ", -1.0f, 1.0f, 0.01f, 0.0f), "_amount", " Amount", all (0.0f)),
    floatRow (P::masterVolume, "master_volume", "Master Volume", 0.0f, 1.0f, 0.01f, 1.0f),
    intRow (P::seq1Length, "seq1_length", "SEQ1 Length", 1, 8, 8),
    intRow (P::seq2Length, "seq2_length", "SEQ2 Length", 1, 8, 8),
    choiceRow (P::seq1Direction, "seq1_direction", "SEQ1 Direction", choiceList (T::direction), 0),
    choiceRow (P::seq2Direction, "seq2_direction", "SEQ2 Direction", choiceList (T::direction), 0),
    floatRow (P::warmth, "warmth", "Warmth", 0.0f, 1.0f, 0.01f, 0.0f),
    choiceRow (P::warmthCharacter, "warmth_character", "Warmth Character", choiceList (T::warmthCharacter), 0),
    floatRow (P::tubeGain, "tube_gain", "12AX7 Tube Gain", 0.0f, 1.0f, 0.01f, 0.0f),
    intRow (P::seqNoteMin, "seq_note_min", "SEQ Note Min", -60, 59, -12),
    intRow (P::seqNoteMax, "seq_note_max", "SEQ Note Max", -59, 60, 12),
    floatRow (P::vco1PitchEgDecay, "vco1_pitch_eg_decay", "VCO1 Pitch EG Decay", 0.005f, 2.0f, 0.0f, 0.03f, 0.12f),
    floatRow (P::vco2PitchEgDecay, "vco2_pitch_eg_decay", "VCO2 Pitch EG Decay", 0.005f, 2.0f, 0.0f, 0.03f, 0.12f),
    intRow (P::seqVelocityMin, "seq_velocity_min", "SEQ Velocity Min", 1, 126, 1),
    intRow (P::seqVelocityMax, "seq_velocity_max", "SEQ Velocity Max", 2, 127, 127),
    choiceRow (P::seqPitchMod, "seq_pitch_mod", "SEQ Pitch Mod", choiceList (T::pitchMod), 0),
    family (intRow (P::seqProbability, "seq_probability", "SEQ Probability ", 0, 100, 0), "", "", all (100.0f)),
    family (intRow (P::seqRatchet, "seq_ratchet", "SEQ Ratchet ", 1, 4, 0), "", "", all (1.0f)),
    family (boolRow (P::seqSlide, "seq_slide", "SEQ Slide ", false), "", "", all (0.0f)),
    family (floatRow (P::lfoRate, "lfo", "LFO ", 0.0f, 1.0f, 0.001f, 0.0f), "_rate", " Rate",
            {0.56f, 0.3f, 0.42f, 0.68f}, 4),
    family (boolRow (P::lfoSync, "lfo", "LFO ", false), "_sync", " Sync", {1, 0, 0, 0}, 4),
    family (choiceRow (P::lfoWave, "lfo", "LFO ", choiceList (T::lfoWave), 0), "_wave", " Wave", {0, 1, 1, 1}, 4),
    choiceRow (P::lfoMode, "lfo_mode", "Quad LFO Mode", choiceList (T::lfoMode), 0),
    floatRow (P::shRate, "sh_rate", "S&H Rate", 0.0f, 1.0f, 0.001f, 0.48f),
    boolRow (P::shSync, "sh_sync", "S&H Sync", true),
    floatRow (P::shSlew, "sh_slew", "S&H Slew", 0.0f, 1.0f, 0.001f, 0.08f),
    floatRow (P::vcaLpgBlend, "vca_lpg_blend", "VCA / LPG", 0.0f, 1.0f, 0.001f, 0.0f),
    choiceRow (P::lpgMaterial, "lpg_material", "LPG Material", choiceList (T::lpgMaterial), 1),
    boolRow (P::trigRepeat, "trig_repeat", "Trigger Repeat", false),
    choiceRow (P::trigRepeatRate, "trig_repeat_rate", "Repeat Rate", choiceList (T::triggerRate), 1),
    boolRow (P::trigBurst, "trig_burst", "Burst", false),
    intRow (P::trigBurstCount, "trig_burst_count", "Burst Count", 2, 8, 3),
    choiceRow (P::trigBurstRate, "trig_burst_rate", "Burst Rate", choiceList (T::triggerRate), 2),
    boolRow (P::trigFlam, "trig_flam", "Flam", false),
    floatRow (P::trigFlamTime, "trig_flam_time", "Flam Time", 3.0f, 80.0f, 0.1f, 18.0f),
    floatRow (P::trigFlamLevel, "trig_flam_level", "Flam Level", 0.1f, 1.0f, 0.01f, 0.7f),
    boolRow (P::trigEcho, "trig_echo", "Trigger Echo", false),
    choiceRow (P::trigEchoTime, "trig_echo_time", "Echo Time", choiceList (T::echoTime), 0),
    floatRow (P::trigEchoFeedback, "trig_echo_feedback", "Echo Feedback", 0.0f, 0.9f, 0.01f, 0.45f),
    floatRow (P::sh2Rate, "sh2_rate", "S&H 2 Rate", 0.0f, 1.0f, 0.001f, 0.64f),
    boolRow (P::sh2Sync, "sh2_sync", "S&H 2 Sync", true),
    floatRow (P::sh2Slew, "sh2_slew", "S&H 2 Slew", 0.0f, 1.0f, 0.001f, 0.18f),
    boolRow (P::shLoop, "sh_loop", "S&H Loop", false),
    boolRow (P::sh2Loop, "sh2_loop", "S&H 2 Loop", false),
    choiceRow (P::shLoopLength, "sh_loop_length", "S&H Loop Length", choiceList (T::loopLength), 0),
    choiceRow (P::sh2LoopLength, "sh2_loop_length", "S&H 2 Loop Length", choiceList (T::loopLength), 0),
};

constexpr bool rowsFollowTheirKeys()
{
    if (std::size (table) != static_cast<std::size_t> (numParameterRows))
        return false;

    for (int i = 0; i < numParameterRows; ++i)
        if (static_cast<int> (table[i].key) != i)
            return false;

    return true;
}

static_assert (rowsFollowTheirKeys(), "every KVParam needs its row, in enum order");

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

// Explicit orders over the rows. A span names up to three rows that alternate for the
// numbers first..last ("for N: division, to SEQ1, to SEQ2"); a single row is one span.
struct KVOrderSpan
{
    std::array<KVParam, 3> rows{KVParam::count, KVParam::count, KVParam::count};
    int first = 1;
    int last = 1;
};

constexpr KVOrderSpan one (KVParam row)
{
    return {{row, KVParam::count, KVParam::count}, 1, 1};
}

constexpr KVOrderSpan each (int first, int last, KVParam a, KVParam b = KVParam::count, KVParam c = KVParam::count)
{
    return {{a, b, c}, first, last};
}

template<std::size_t S>
constexpr int orderLength (const KVOrderSpan (&spans)[S])
{
    int n = 0;
    for (const auto& span : spans)
        for (auto row : span.rows)
            if (row != KVParam::count)
                n += span.last - span.first + 1;
    return n;
}

template<int N, std::size_t S>
constexpr std::array<KVParameterRef, N> expandOrder (const KVOrderSpan (&spans)[S])
{
    std::array<KVParameterRef, N> order{};
    int n = 0;
    for (const auto& span : spans)
        for (int number = span.first; number <= span.last; ++number)
            for (auto row : span.rows)
                if (row != KVParam::count)
                    order[static_cast<std::size_t> (n++)] = {row, number - 1};
    return order;
}

// True when the order names every parameter of the set exactly once.
template<std::size_t N>
constexpr bool coversEveryParameterOnce (const std::array<KVParameterRef, N>& order)
{
    int seen[numParameterRows][8]{};
    for (const auto& ref : order)
    {
        if (!namesParameter (ref))
            return false;
        if (++seen[static_cast<int> (ref.row)][ref.index] > 1)
            return false;
    }

    return static_cast<int> (N) == numParameters;
}

// The order in which the host sees the parameters: index 0 to numParameters - 1.
namespace KVParameterOrders
{
using P = KVParam;

inline constexpr KVOrderSpan hostSpans[] = {
    one (P::vco1Wave),
    one (P::vco1Tune),
    one (P::vco1Main),
    one (P::vco1Sub1Div),
    one (P::vco1Sub1Level),
    one (P::vco1Sub2Div),
    one (P::vco1Sub2Level),
    one (P::vco2Wave),
    one (P::vco2Tune),
    one (P::vco2Main),
    one (P::vco2Sub1Div),
    one (P::vco2Sub1Level),
    one (P::vco2Sub2Div),
    one (P::vco2Sub2Level),
    one (P::scaleRoot),
    one (P::quantizeMode),
    one (P::filterCutoff),
    one (P::filterResonance),
    one (P::filterDrive),
    one (P::vcfEgAmount),
    one (P::vcfAttack),
    one (P::vcfDecay),
    one (P::vcaAttack),
    one (P::vcaDecay),
    one (P::dawSync),
    one (P::manualPlay),
    one (P::manualTempo),
    one (P::seqOctaveRange),
    each (1, 4, P::seq1Step, P::seq2Step),
    one (P::seq1AssignOsc),
    one (P::seq1AssignSub1),
    one (P::seq1AssignSub2),
    one (P::seq2AssignOsc),
    one (P::seq2AssignSub1),
    one (P::seq2AssignSub2),
    each (1, 4, P::rhythmDivision, P::rhythmToSeq1, P::rhythmToSeq2),
    each (1, 8, P::patchSource, P::patchDestination, P::patchAmount),
    one (P::masterVolume),
    each (5, 8, P::seq1Step, P::seq2Step),
    one (P::seq1Length),
    one (P::seq2Length),
    each (5, 8, P::rhythmDivision, P::rhythmToSeq1, P::rhythmToSeq2),
    one (P::seq1Direction),
    one (P::seq2Direction),
    one (P::warmth),
    one (P::warmthCharacter),
    one (P::tubeGain),
    one (P::seqNoteMin),
    one (P::seqNoteMax),
    one (P::vco1PitchEgDecay),
    one (P::vco2PitchEgDecay),
    one (P::seqVelocityMin),
    one (P::seqVelocityMax),
    one (P::seqPitchMod),
    each (1, 8, P::seqProbability, P::seqRatchet, P::seqSlide),
    each (1, 4, P::lfoRate, P::lfoSync, P::lfoWave),
    one (P::lfoMode),
    one (P::shRate),
    one (P::shSync),
    one (P::shSlew),
    one (P::vcaLpgBlend),
    one (P::lpgMaterial),
    one (P::trigRepeat),
    one (P::trigRepeatRate),
    one (P::trigBurst),
    one (P::trigBurstCount),
    one (P::trigBurstRate),
    one (P::trigFlam),
    one (P::trigFlamTime),
    one (P::trigFlamLevel),
    one (P::trigEcho),
    one (P::trigEchoTime),
    one (P::trigEchoFeedback),
    one (P::sh2Rate),
    one (P::sh2Sync),
    one (P::sh2Slew),
    one (P::shLoop),
    one (P::sh2Loop),
    one (P::shLoopLength),
    one (P::sh2LoopLength),
};

inline constexpr auto host = expandOrder<orderLength (hostSpans)> (hostSpans);
static_assert (host.size() == numParameters && coversEveryParameterOnce (host));

constexpr bool everyTextFits()
{
    for (const auto& ref : host)
        if (parameterIdText (ref).truncated || parameterNameText (ref).truncated)
            return false;
    return true;
}

static_assert (everyTextFits(), "KVParameterText::capacity holds every id and display name");
} // namespace KVParameterOrders
