#pragma once

#include "processor/KVParameterMembers.h"
#include "processor/KVParameterOrders.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

class KVQuorbelAudioProcessor;

#define KV_STATE_FIELD_plain(key, member, Name)                                                                        \
    KVRowValue<KVParam::key> key = parameterDefault<KVRowValue<KVParam::key>> (KVParam::key);
#define KV_STATE_FIELD_clamped(key, member, Name) KV_STATE_FIELD_plain (key, member, Name)
#define KV_STATE_FIELD_modulated(key, member, Name) KV_STATE_FIELD_plain (key, member, Name)
#define KV_STATE_FIELD_own(key, member, Name)
#define KV_STATE_FIELD_ROW(member, Name, kind, row) KV_PARAMETER_BY_KIND (KV_STATE_FIELD_, member, member, Name, kind)
#define KV_STATE_FIELD_RENAMED_ROW(key, member, Name, kind, row)                                                       \
    KV_PARAMETER_BY_KIND (KV_STATE_FIELD_, key, member, Name, kind)

// Every value the state blob stores but the preset name, as it is stored: one member per field,
// in engine units (loop lengths in steps, not choice indices). A parameter's member starts at its
// row's default, which is also the value a load gives it when its block is missing and does not
// keep the current values. Plain data, so the layout can be walked at compile time.
struct KVStateValues
{
    // The table's plain and clamped rows; every other field by hand.
    KV_PARAMETER_TABLE (KV_STATE_FIELD_ROW, KV_STATE_FIELD_RENAMED_ROW)

    int legacyScale = 0; // older versions' scale choice; written as the quantize mode

    std::array<float, 8> seq1Step = parameterDefaults<float, 8> (KVParam::seq1Step);
    std::array<float, 8> seq2Step = parameterDefaults<float, 8> (KVParam::seq2Step);
    std::array<int, 8> rhythmDivision = parameterDefaults<int, 8> (KVParam::rhythmDivision);
    std::array<bool, 8> rhythmToSeq1 = parameterDefaults<bool, 8> (KVParam::rhythmToSeq1);
    std::array<bool, 8> rhythmToSeq2 = parameterDefaults<bool, 8> (KVParam::rhythmToSeq2);

    bool dawSync = parameterDefault<bool> (KVParam::dawSync);

    std::array<int, 8> patchSource = parameterDefaults<int, 8> (KVParam::patchSource);
    std::array<int, 8> patchDestination = parameterDefaults<int, 8> (KVParam::patchDestination);
    std::array<float, 8> patchAmount = parameterDefaults<float, 8> (KVParam::patchAmount);

    int seqNoteMin = parameterDefault<int> (KVParam::seqNoteMin);
    int seqNoteMax = parameterDefault<int> (KVParam::seqNoteMax);
    int seqVelocityMin = parameterDefault<int> (KVParam::seqVelocityMin);
    int seqVelocityMax = parameterDefault<int> (KVParam::seqVelocityMax);

    std::array<int, 8> seqProbability = parameterDefaults<int, 8> (KVParam::seqProbability);
    std::array<int, 8> seqRatchet = parameterDefaults<int, 8> (KVParam::seqRatchet);
    std::array<bool, 8> seqSlide = parameterDefaults<bool, 8> (KVParam::seqSlide);

    std::array<float, 4> lfoRate = parameterDefaults<float, 4> (KVParam::lfoRate);
    std::array<bool, 4> lfoSync = parameterDefaults<bool, 4> (KVParam::lfoSync);
    std::array<int, 4> lfoWave = parameterDefaults<int, 4> (KVParam::lfoWave);
    int lfoMode = parameterDefault<int> (KVParam::lfoMode);

    bool shLoop = parameterDefault<bool> (KVParam::shLoop);
    bool sh2Loop = parameterDefault<bool> (KVParam::sh2Loop);
    std::array<float, 8> shLoopBuffer{}; // no parameter: a missing block clears the loops
    std::array<float, 8> sh2LoopBuffer{};

    // In steps: the rows' default choice index 0 is 8 steps.
    int shLoopLength = 8;
    int sh2LoopLength = 8;
};

#undef KV_STATE_FIELD_RENAMED_ROW
#undef KV_STATE_FIELD_ROW
#undef KV_STATE_FIELD_own
#undef KV_STATE_FIELD_modulated
#undef KV_STATE_FIELD_clamped
#undef KV_STATE_FIELD_plain

// Every value the state blob stores. It knows nothing about the processor.
struct KVStateFields : KVStateValues
{
    juce::String presetName;
};

// A field's parameter (its table row and 0-based family index), or the name of a stored value
// that has no parameter.
struct KVStateFieldId
{
    enum class Kind
    {
        parameter,
        loopLengthSteps, // a parameter whose choice index the blob holds as a step count
        storedOnly
    };

    KVParam row = KVParam::count;
    int index = 0;
    Kind kind = Kind::parameter;
    const char* storedName = ""; // stored only: the name, followed by index when not negative

    static constexpr KVStateFieldId storedOnly (const char* name, int number = -1)
    {
        return {KVParam::count, number, Kind::storedOnly, name};
    }

    constexpr KVParameterRef parameter() const { return {row, index}; }

    // The parameter's id, or the stored value's name.
    juce::String toString() const;
};

// Walks the fields in blob order, block by block. The visitor's block (index) returns false to
// stop the walk there; its call operator receives each field with its id.
template<typename Fields, typename Visitor>
constexpr void visitStateLayout (Fields& f, Visitor& visit)
{
    using Id = KVStateFieldId;
    using Kind = KVStateFieldId::Kind;
    using P = KVParam;

    if (!visit.block (0))
        return;
    visit (f.vco1Wave, Id{P::vco1Wave});
    visit (f.vco1Main, Id{P::vco1Main});
    visit (f.vco1Sub1Div, Id{P::vco1Sub1Div});
    visit (f.vco1PitchEgAmount, Id{P::vco1PitchEgAmount});
    visit (f.vco1Sub2Div, Id{P::vco1Sub2Div});
    visit (f.noiseLevel, Id{P::noiseLevel});
    visit (f.vco2Wave, Id{P::vco2Wave});
    visit (f.vco2Tune, Id{P::vco2Tune});
    visit (f.vco2Main, Id{P::vco2Main});
    visit (f.vco2Sub1Div, Id{P::vco2Sub1Div});
    visit (f.vco2PitchEgAmount, Id{P::vco2PitchEgAmount});
    visit (f.hardSync, Id{P::hardSync});
    visit (f.fmAmount, Id{P::fmAmount});

    if (!visit.block (1))
        return;
    visit (f.filterCutoff, Id{P::filterCutoff});
    visit (f.filterResonance, Id{P::filterResonance});
    visit (f.filterDrive, Id{P::filterDrive});

    if (!visit.block (2))
        return;
    visit (f.vcfEgAmount, Id{P::vcfEgAmount});
    visit (f.vcfAttack, Id{P::vcfAttack});
    visit (f.vcfDecay, Id{P::vcfDecay});
    visit (f.vcaAttack, Id{P::vcaAttack});
    visit (f.vcaDecay, Id{P::vcaDecay});

    if (!visit.block (3))
        return;
    visit (f.vco1Tune, Id{P::vco1Tune});
    visit (f.legacyScale, Id::storedOnly ("legacy_scale"));

    if (!visit.block (4))
        return;
    visit (f.manualPlay, Id{P::manualPlay});
    visit (f.manualTempo, Id{P::manualTempo});
    visit (f.seqOctaveRange, Id{P::seqOctaveRange});
    for (int i = 0; i < 4; ++i)
        visit (f.seq1Step[(size_t)i], Id{P::seq1Step, i});
    for (int i = 0; i < 4; ++i)
        visit (f.seq2Step[(size_t)i], Id{P::seq2Step, i});
    for (int i = 0; i < 4; ++i)
    {
        visit (f.rhythmDivision[(size_t)i], Id{P::rhythmDivision, i});
        visit (f.rhythmToSeq1[(size_t)i], Id{P::rhythmToSeq1, i});
        visit (f.rhythmToSeq2[(size_t)i], Id{P::rhythmToSeq2, i});
    }

    if (!visit.block (5))
        return;
    visit (f.dawSync, Id{P::dawSync});

    if (!visit.block (6))
        return;
    visit (f.seq1AssignOsc, Id{P::seq1AssignOsc});
    visit (f.seq1AssignSub1, Id{P::seq1AssignSub1});
    visit (f.seq1AssignSub2, Id{P::seq1AssignSub2});
    visit (f.seq2AssignOsc, Id{P::seq2AssignOsc});
    visit (f.seq2AssignSub1, Id{P::seq2AssignSub1});
    visit (f.seq2AssignSub2, Id{P::seq2AssignSub2});

    if (!visit.block (7))
        return;
    visit (f.scaleRoot, Id{P::scaleRoot});
    visit (f.quantizeMode, Id{P::quantizeMode});

    if (!visit.block (8))
        return;
    for (int i = 0; i < 8; ++i)
    {
        visit (f.patchSource[(size_t)i], Id{P::patchSource, i});
        visit (f.patchDestination[(size_t)i], Id{P::patchDestination, i});
        visit (f.patchAmount[(size_t)i], Id{P::patchAmount, i});
    }

    if (!visit.block (9))
        return;
    visit (f.masterVolume, Id{P::masterVolume});

    if (!visit.block (10))
        return;
    for (int i = 4; i < 8; ++i)
        visit (f.seq1Step[(size_t)i], Id{P::seq1Step, i});
    for (int i = 4; i < 8; ++i)
        visit (f.seq2Step[(size_t)i], Id{P::seq2Step, i});
    visit (f.seq1Length, Id{P::seq1Length});
    visit (f.seq2Length, Id{P::seq2Length});

    if (!visit.block (11))
        return;
    for (int i = 4; i < 8; ++i)
    {
        visit (f.rhythmDivision[(size_t)i], Id{P::rhythmDivision, i});
        visit (f.rhythmToSeq1[(size_t)i], Id{P::rhythmToSeq1, i});
        visit (f.rhythmToSeq2[(size_t)i], Id{P::rhythmToSeq2, i});
    }

    if (!visit.block (12))
        return;
    visit (f.seq1Direction, Id{P::seq1Direction});
    visit (f.seq2Direction, Id{P::seq2Direction});

    if (!visit.block (13))
        return;
    visit (f.warmth, Id{P::warmth});
    visit (f.warmthCharacter, Id{P::warmthCharacter});

    if (!visit.block (14))
        return;
    visit (f.tubeGain, Id{P::tubeGain});

    if (!visit.block (15))
        return;
    visit (f.seqNoteMin, Id{P::seqNoteMin});
    visit (f.seqNoteMax, Id{P::seqNoteMax});

    if (!visit.block (16))
        return;
    visit (f.vco1PitchEgDecay, Id{P::vco1PitchEgDecay});
    visit (f.vco2PitchEgDecay, Id{P::vco2PitchEgDecay});

    if (!visit.block (17))
        return;
    visit (f.seqVelocityMin, Id{P::seqVelocityMin});
    visit (f.seqVelocityMax, Id{P::seqVelocityMax});

    if (!visit.block (18))
        return;
    visit (f.seqPitchMod, Id{P::seqPitchMod});

    if (!visit.block (19))
        return;
    for (int i = 0; i < 8; ++i)
    {
        visit (f.seqProbability[(size_t)i], Id{P::seqProbability, i});
        visit (f.seqRatchet[(size_t)i], Id{P::seqRatchet, i});
        visit (f.seqSlide[(size_t)i], Id{P::seqSlide, i});
    }

    if (!visit.block (20))
        return;
    for (int i = 0; i < 4; ++i)
    {
        visit (f.lfoRate[(size_t)i], Id{P::lfoRate, i});
        visit (f.lfoSync[(size_t)i], Id{P::lfoSync, i});
        visit (f.lfoWave[(size_t)i], Id{P::lfoWave, i});
    }
    visit (f.lfoMode, Id{P::lfoMode});

    if (!visit.block (21))
        return;
    visit (f.shRate, Id{P::shRate});
    visit (f.shSync, Id{P::shSync});
    visit (f.shSlew, Id{P::shSlew});

    if (!visit.block (22))
        return;
    visit (f.vcaLpgBlend, Id{P::vcaLpgBlend});
    visit (f.lpgMaterial, Id{P::lpgMaterial});

    if (!visit.block (23))
        return;
    visit (f.trigRepeat, Id{P::trigRepeat});
    visit (f.trigRepeatRate, Id{P::trigRepeatRate});
    visit (f.trigBurst, Id{P::trigBurst});
    visit (f.trigBurstCount, Id{P::trigBurstCount});
    visit (f.trigBurstRate, Id{P::trigBurstRate});
    visit (f.trigFlam, Id{P::trigFlam});
    visit (f.trigFlamTime, Id{P::trigFlamTime});
    visit (f.trigFlamLevel, Id{P::trigFlamLevel});
    visit (f.trigEcho, Id{P::trigEcho});
    visit (f.trigEchoTime, Id{P::trigEchoTime});
    visit (f.trigEchoFeedback, Id{P::trigEchoFeedback});

    if (!visit.block (24))
        return;
    visit (f.sh2Rate, Id{P::sh2Rate});
    visit (f.sh2Sync, Id{P::sh2Sync});
    visit (f.sh2Slew, Id{P::sh2Slew});

    if (!visit.block (25))
        return;
    visit (f.shLoop, Id{P::shLoop});
    visit (f.sh2Loop, Id{P::sh2Loop});
    for (int k = 0; k < 8; ++k)
        visit (f.shLoopBuffer[(size_t)k], Id::storedOnly ("sh_loop_buffer", k));
    for (int k = 0; k < 8; ++k)
        visit (f.sh2LoopBuffer[(size_t)k], Id::storedOnly ("sh2_loop_buffer", k));

    if (!visit.block (26))
        return;
    visit (f.shLoopLength, Id{P::shLoopLength, 0, Kind::loopLengthSteps});
    visit (f.sh2LoopLength, Id{P::sh2LoopLength, 0, Kind::loopLengthSteps});
}

// The fixed part of the blob as the layout walk measures it: its blocks, their sizes in bytes,
// and every parameter stored exactly once.
namespace KVStateLayout
{
struct Measure
{
    static constexpr int maxBlocks = 64;

    std::array<int, maxBlocks> sizes{};
    int blocks = 0;
    bool blocksInOrder = true;
    int timesStored[numParameterRows][8]{};
    int parameterFields = 0;

    constexpr bool block (int index)
    {
        blocksInOrder = blocksInOrder && index == blocks;
        blocks = index + 1;
        return true;
    }

    constexpr void field (int bytes, const KVStateFieldId& id)
    {
        sizes[(std::size_t) (blocks - 1)] += bytes;
        if (id.kind == KVStateFieldId::Kind::storedOnly)
            return;
        ++parameterFields;
        if (namesParameter (id.parameter()))
            ++timesStored[static_cast<int> (id.row)][id.index];
    }

    constexpr void operator() (const int&, const KVStateFieldId& id) { field (4, id); }
    constexpr void operator() (const float&, const KVStateFieldId& id) { field (4, id); }
    constexpr void operator() (const bool&, const KVStateFieldId& id) { field (1, id); }

    constexpr bool storesEveryParameterOnce() const
    {
        for (const auto& ref : KVParameterOrders::host)
            if (timesStored[static_cast<int> (ref.row)][ref.index] != 1)
                return false;
        return parameterFields == numParameters;
    }
};

constexpr Measure measure()
{
    const KVStateValues values{};
    Measure m;
    visitStateLayout (values, m);
    return m;
}

inline constexpr Measure measured = measure();
static_assert (measured.blocksInOrder, "the layout numbers its blocks 0, 1, 2, ...");
static_assert (measured.storesEveryParameterOnce(), "the layout stores every parameter exactly once");

inline constexpr int numBlocks = measured.blocks;

constexpr std::array<int, numBlocks> blockSizes()
{
    std::array<int, numBlocks> sizes{};
    for (std::size_t b = 0; b < sizes.size(); ++b)
        sizes[b] = measured.sizes[b];
    return sizes;
}

constexpr int fixedBytes()
{
    int bytes = 0;
    for (int b = 0; b < numBlocks; ++b)
        bytes += measured.sizes[(std::size_t)b];
    return bytes;
}
} // namespace KVStateLayout

// The processor's persistent state: a blob of little-endian fields in a fixed order of blocks,
// followed by the preset name as zero-terminated UTF-8. There is no magic and no version: newer
// versions append blocks, and a reader takes the blocks that are whole and gives every later one
// its absent rule. The same bytes are the user preset file. The codec half (encode, decode,
// resolve) is pure; write and read connect it to the processor's snapshot and parameters.
class KVProcessorState
{
public:
    static constexpr int numFixedBlocks = KVStateLayout::numBlocks;
    static constexpr int fixedBytes = KVStateLayout::fixedBytes();
    static constexpr std::array<int, numFixedBlocks> blockSizes = KVStateLayout::blockSizes();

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

    using FieldId = KVStateFieldId;

    template<typename Fields, typename Visitor>
    static constexpr void visitLayout (Fields& fields, Visitor& visit)
    {
        visitStateLayout (fields, visit);
    }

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
