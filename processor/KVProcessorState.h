#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

class KVQuorbelAudioProcessor;

// Every value the state blob stores, as it is stored: one member per field, in engine units
// (loop lengths in steps, not choice indices). The member initialisers are the parameters'
// defaults, which are also the values a load gives a missing block that does not keep the
// current values. It knows nothing about the processor.
struct KVStateFields
{
    int vco1Wave = 0;
    float vco1Main = 0.58f;
    int vco1Sub1Div = 2;
    float vco1Sub1Level = 0.72f;
    int vco1Sub2Div = 3;
    float vco1Sub2Level = 0.0f;
    int vco2Wave = 0;
    float vco2Tune = 7.0f;
    float vco2Main = 0.44f;
    int vco2Sub1Div = 2;
    float vco2Sub1Level = 0.42f;
    int vco2Sub2Div = 0;
    float vco2Sub2Level = 0.0f;

    float filterCutoff = 7000.0f;
    float filterResonance = 0.22f;
    float filterDrive = 1.55f;

    float vcfEgAmount = 0.35f;
    float vcfAttack = 0.0005f;
    float vcfDecay = 0.18f;
    float vcaAttack = 0.0005f;
    float vcaDecay = 0.24f;

    float vco1Tune = 0.0f;
    int legacyScale = 0; // older versions' scale choice; written as the quantize mode

    bool manualPlay = false;
    float manualTempo = 120.0f;
    int seqOctaveRange = 0;
    std::array<float, 8> seq1Step{0.0f, 0.25f, -0.2f, 0.4f, 0.1f, -0.35f, 0.3f, -0.1f};
    std::array<float, 8> seq2Step{0.0f, -0.25f, 0.3f, 0.5f, -0.15f, 0.2f, -0.4f, 0.1f};
    std::array<int, 8> rhythmDivision{2, 3, 3, 5, 5, 7, 8, 11};
    std::array<bool, 8> rhythmToSeq1{true, true, false, false, false, false, false, false};
    std::array<bool, 8> rhythmToSeq2{false, false, true, true, false, false, false, false};

    bool dawSync = true;

    bool seq1AssignOsc = true;
    bool seq1AssignSub1 = false;
    bool seq1AssignSub2 = false;
    bool seq2AssignOsc = true;
    bool seq2AssignSub1 = false;
    bool seq2AssignSub2 = false;

    int scaleRoot = 0;
    int quantizeMode = 0;

    std::array<int, 8> patchSource{};
    std::array<int, 8> patchDestination{};
    std::array<float, 8> patchAmount{};

    float masterVolume = 1.0f;

    int seq1Length = 8;
    int seq2Length = 8;
    int seq1Direction = 0;
    int seq2Direction = 0;

    float warmth = 0.0f;
    int warmthCharacter = 0;
    float tubeGain = 0.0f;

    int seqNoteMin = -12;
    int seqNoteMax = 12;
    float vco1PitchEgDecay = 0.03f;
    float vco2PitchEgDecay = 0.03f;
    int seqVelocityMin = 1;
    int seqVelocityMax = 127;
    int seqPitchMod = 0;

    std::array<int, 8> seqProbability{100, 100, 100, 100, 100, 100, 100, 100};
    std::array<int, 8> seqRatchet{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<bool, 8> seqSlide{};

    std::array<float, 4> lfoRate{0.56f, 0.3f, 0.42f, 0.68f};
    std::array<bool, 4> lfoSync{true, false, false, false};
    std::array<int, 4> lfoWave{0, 1, 1, 1};
    int lfoMode = 0;

    float shRate = 0.48f;
    bool shSync = true;
    float shSlew = 0.08f;

    float vcaLpgBlend = 0.0f;
    int lpgMaterial = 1;

    bool trigRepeat = false;
    int trigRepeatRate = 1;
    bool trigBurst = false;
    int trigBurstCount = 3;
    int trigBurstRate = 2;
    bool trigFlam = false;
    float trigFlamTime = 18.0f;
    float trigFlamLevel = 0.7f;
    bool trigEcho = false;
    int trigEchoTime = 0;
    float trigEchoFeedback = 0.45f;

    float sh2Rate = 0.64f;
    bool sh2Sync = true;
    float sh2Slew = 0.18f;

    bool shLoop = false;
    bool sh2Loop = false;
    std::array<float, 8> shLoopBuffer{};
    std::array<float, 8> sh2LoopBuffer{};

    int shLoopLength = 8;
    int sh2LoopLength = 8;

    juce::String presetName;
};

// The processor's persistent state: a blob of little-endian fields in a fixed order of blocks,
// followed by the preset name as zero-terminated UTF-8. There is no magic and no version: newer
// versions append blocks, and a reader takes the blocks that are whole and gives every later one
// its absent rule. The same bytes are the user preset file. The codec half (encode, decode,
// resolve) is pure; write and read connect it to the processor's snapshot and parameters.
class KVProcessorState
{
public:
    static constexpr int numFixedBlocks = 27;
    static constexpr int fixedBytes = 628;
    static constexpr std::array<int, numFixedBlocks> blockSizes{52, 12, 20, 8, 65, 1,  6,  8, 96, 4,  40, 24, 8, 8,
                                                                4,  8,  8,  8, 4,  72, 40, 9, 8,  32, 9,  66, 8};

    // Appends the blob of these fields (with the name) to the block.
    static void encode (const KVStateFields& fields, juce::MemoryBlock& destination);

    // Reads the whole blocks at the front of the data into the fields, as stored (no clamping).
    // Returns how many of the fixed blocks were read; the name is read only after all of them.
    // Fields of blocks that were not read keep what they held.
    static int decode (const void* data, int sizeInBytes, KVStateFields& fields);

    // What a load makes of stored values: every value clamped to its range, a non-finite float
    // replaced by the field's absent value, missing blocks given their absent rule (the current
    // value, a fixed value, or the conversion of the old pitch-envelope decay indices), the legacy
    // scale converted, broken range pairs repaired and the switched-off effects held off.
    static KVStateFields resolve (const KVStateFields& stored, int blocksRead, const KVStateFields& current);

    // A field's parameter id, or the name of a stored value that has no parameter.
    struct FieldId
    {
        enum class Kind
        {
            parameter,
            loopLengthSteps, // a parameter whose choice index the blob holds as a step count
            storedOnly
        };

        const char* prefix;
        int number = -1; // negative: the id has no number
        const char* suffix = "";
        Kind kind = Kind::parameter;

        juce::String toString() const;
    };

    // Walks the fields in blob order, block by block. The visitor's block (index) returns false to
    // stop the walk there; its call operator receives each field with its id.
    template<typename Fields, typename Visitor>
    static void visitLayout (Fields& fields, Visitor& visit);

    // The processor side, used by getStateInformation and setStateInformation.
    static void write (KVQuorbelAudioProcessor& processor, juce::MemoryBlock& destination);
    static void read (KVQuorbelAudioProcessor& processor, const void* data, int sizeInBytes);

    // What the processor's snapshot, loop buffers and preset name hold now, as blob fields
    // (without a pull first, unlike write).
    static KVStateFields capture (KVQuorbelAudioProcessor& processor);

    // A sample-and-hold source's loop; each value is an atomic of its own, as the audio thread
    // reads and captures it while a state is saved or loaded.
    using LoopBuffer = std::array<std::atomic<float>, 8>;

private:
    static LoopBuffer& loopBuffer (KVQuorbelAudioProcessor& processor, int source);
};

template<typename Fields, typename Visitor>
void KVProcessorState::visitLayout (Fields& f, Visitor& visit)
{
    using Id = FieldId;
    using Kind = FieldId::Kind;

    if (!visit.block (0))
        return;
    for (int vco = 1; vco <= 2; ++vco)
    {
        const bool one = vco == 1;
        const char* prefix = one ? "vco1" : "vco2";
        visit (one ? f.vco1Wave : f.vco2Wave, Id{prefix, -1, "_wave"});
        if (!one)
            visit (f.vco2Tune, Id{prefix, -1, "_tune"});
        visit (one ? f.vco1Main : f.vco2Main, Id{prefix, -1, "_main"});
        visit (one ? f.vco1Sub1Div : f.vco2Sub1Div, Id{prefix, -1, "_sub1_div"});
        visit (one ? f.vco1Sub1Level : f.vco2Sub1Level, Id{prefix, -1, "_sub1_level"});
        visit (one ? f.vco1Sub2Div : f.vco2Sub2Div, Id{prefix, -1, "_sub2_div"});
        visit (one ? f.vco1Sub2Level : f.vco2Sub2Level, Id{prefix, -1, "_sub2_level"});
    }

    if (!visit.block (1))
        return;
    visit (f.filterCutoff, Id{"filter_cutoff"});
    visit (f.filterResonance, Id{"filter_resonance"});
    visit (f.filterDrive, Id{"filter_drive"});

    if (!visit.block (2))
        return;
    visit (f.vcfEgAmount, Id{"vcf_eg_amount"});
    visit (f.vcfAttack, Id{"vcf_attack"});
    visit (f.vcfDecay, Id{"vcf_decay"});
    visit (f.vcaAttack, Id{"vca_attack"});
    visit (f.vcaDecay, Id{"vca_decay"});

    if (!visit.block (3))
        return;
    visit (f.vco1Tune, Id{"vco1_tune"});
    visit (f.legacyScale, Id{"legacy_scale", -1, "", Kind::storedOnly});

    if (!visit.block (4))
        return;
    visit (f.manualPlay, Id{"manual_play"});
    visit (f.manualTempo, Id{"manual_tempo"});
    visit (f.seqOctaveRange, Id{"seq_octave_range"});
    for (int i = 0; i < 4; ++i)
        visit (f.seq1Step[(size_t)i], Id{"seq1_step", i + 1});
    for (int i = 0; i < 4; ++i)
        visit (f.seq2Step[(size_t)i], Id{"seq2_step", i + 1});
    for (int i = 0; i < 4; ++i)
    {
        visit (f.rhythmDivision[(size_t)i], Id{"rhythm", i + 1, "_division"});
        visit (f.rhythmToSeq1[(size_t)i], Id{"rhythm", i + 1, "_to_seq1"});
        visit (f.rhythmToSeq2[(size_t)i], Id{"rhythm", i + 1, "_to_seq2"});
    }

    if (!visit.block (5))
        return;
    visit (f.dawSync, Id{"daw_sync"});

    if (!visit.block (6))
        return;
    visit (f.seq1AssignOsc, Id{"seq1_assign_osc"});
    visit (f.seq1AssignSub1, Id{"seq1_assign_sub1"});
    visit (f.seq1AssignSub2, Id{"seq1_assign_sub2"});
    visit (f.seq2AssignOsc, Id{"seq2_assign_osc"});
    visit (f.seq2AssignSub1, Id{"seq2_assign_sub1"});
    visit (f.seq2AssignSub2, Id{"seq2_assign_sub2"});

    if (!visit.block (7))
        return;
    visit (f.scaleRoot, Id{"scale_root"});
    visit (f.quantizeMode, Id{"quantize_mode"});

    if (!visit.block (8))
        return;
    for (int i = 0; i < 8; ++i)
    {
        visit (f.patchSource[(size_t)i], Id{"patch", i + 1, "_source"});
        visit (f.patchDestination[(size_t)i], Id{"patch", i + 1, "_destination"});
        visit (f.patchAmount[(size_t)i], Id{"patch", i + 1, "_amount"});
    }

    if (!visit.block (9))
        return;
    visit (f.masterVolume, Id{"master_volume"});

    if (!visit.block (10))
        return;
    for (int i = 4; i < 8; ++i)
        visit (f.seq1Step[(size_t)i], Id{"seq1_step", i + 1});
    for (int i = 4; i < 8; ++i)
        visit (f.seq2Step[(size_t)i], Id{"seq2_step", i + 1});
    visit (f.seq1Length, Id{"seq1_length"});
    visit (f.seq2Length, Id{"seq2_length"});

    if (!visit.block (11))
        return;
    for (int i = 4; i < 8; ++i)
    {
        visit (f.rhythmDivision[(size_t)i], Id{"rhythm", i + 1, "_division"});
        visit (f.rhythmToSeq1[(size_t)i], Id{"rhythm", i + 1, "_to_seq1"});
        visit (f.rhythmToSeq2[(size_t)i], Id{"rhythm", i + 1, "_to_seq2"});
    }

    if (!visit.block (12))
        return;
    visit (f.seq1Direction, Id{"seq1_direction"});
    visit (f.seq2Direction, Id{"seq2_direction"});

    if (!visit.block (13))
        return;
    visit (f.warmth, Id{"warmth"});
    visit (f.warmthCharacter, Id{"warmth_character"});

    if (!visit.block (14))
        return;
    visit (f.tubeGain, Id{"tube_gain"});

    if (!visit.block (15))
        return;
    visit (f.seqNoteMin, Id{"seq_note_min"});
    visit (f.seqNoteMax, Id{"seq_note_max"});

    if (!visit.block (16))
        return;
    visit (f.vco1PitchEgDecay, Id{"vco1_pitch_eg_decay"});
    visit (f.vco2PitchEgDecay, Id{"vco2_pitch_eg_decay"});

    if (!visit.block (17))
        return;
    visit (f.seqVelocityMin, Id{"seq_velocity_min"});
    visit (f.seqVelocityMax, Id{"seq_velocity_max"});

    if (!visit.block (18))
        return;
    visit (f.seqPitchMod, Id{"seq_pitch_mod"});

    if (!visit.block (19))
        return;
    for (int i = 0; i < 8; ++i)
    {
        visit (f.seqProbability[(size_t)i], Id{"seq_probability", i + 1});
        visit (f.seqRatchet[(size_t)i], Id{"seq_ratchet", i + 1});
        visit (f.seqSlide[(size_t)i], Id{"seq_slide", i + 1});
    }

    if (!visit.block (20))
        return;
    for (int i = 0; i < 4; ++i)
    {
        visit (f.lfoRate[(size_t)i], Id{"lfo", i + 1, "_rate"});
        visit (f.lfoSync[(size_t)i], Id{"lfo", i + 1, "_sync"});
        visit (f.lfoWave[(size_t)i], Id{"lfo", i + 1, "_wave"});
    }
    visit (f.lfoMode, Id{"lfo_mode"});

    if (!visit.block (21))
        return;
    visit (f.shRate, Id{"sh_rate"});
    visit (f.shSync, Id{"sh_sync"});
    visit (f.shSlew, Id{"sh_slew"});

    if (!visit.block (22))
        return;
    visit (f.vcaLpgBlend, Id{"vca_lpg_blend"});
    visit (f.lpgMaterial, Id{"lpg_material"});

    if (!visit.block (23))
        return;
    visit (f.trigRepeat, Id{"trig_repeat"});
    visit (f.trigRepeatRate, Id{"trig_repeat_rate"});
    visit (f.trigBurst, Id{"trig_burst"});
    visit (f.trigBurstCount, Id{"trig_burst_count"});
    visit (f.trigBurstRate, Id{"trig_burst_rate"});
    visit (f.trigFlam, Id{"trig_flam"});
    visit (f.trigFlamTime, Id{"trig_flam_time"});
    visit (f.trigFlamLevel, Id{"trig_flam_level"});
    visit (f.trigEcho, Id{"trig_echo"});
    visit (f.trigEchoTime, Id{"trig_echo_time"});
    visit (f.trigEchoFeedback, Id{"trig_echo_feedback"});

    if (!visit.block (24))
        return;
    visit (f.sh2Rate, Id{"sh2_rate"});
    visit (f.sh2Sync, Id{"sh2_sync"});
    visit (f.sh2Slew, Id{"sh2_slew"});

    if (!visit.block (25))
        return;
    visit (f.shLoop, Id{"sh_loop"});
    visit (f.sh2Loop, Id{"sh2_loop"});
    for (int k = 0; k < 8; ++k)
        visit (f.shLoopBuffer[(size_t)k], Id{"sh_loop_buffer", k, "", Kind::storedOnly});
    for (int k = 0; k < 8; ++k)
        visit (f.sh2LoopBuffer[(size_t)k], Id{"sh2_loop_buffer", k, "", Kind::storedOnly});

    if (!visit.block (26))
        return;
    visit (f.shLoopLength, Id{"sh_loop_length", -1, "", Kind::loopLengthSteps});
    visit (f.sh2LoopLength, Id{"sh2_loop_length", -1, "", Kind::loopLengthSteps});
}
