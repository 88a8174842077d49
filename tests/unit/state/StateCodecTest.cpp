// The blob codec on its own: the byte layout against the transcribed table, reading whole
// blocks only, the absent rules, clamping, non-finite floats and the legacy conversions.

#include "StateLayoutTable.h"
#include "processor/KVParameterSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace
{
// These min and max fields are validated as pairs, so the per-field clamping test skips them.
const std::set<std::string> rangePairs{"seq_note_min", "seq_note_max", "seq_velocity_min", "seq_velocity_max"};
// These fields go through conversions rather than plain clamping when loaded, so the per-field
// clamping test skips them too.
const std::set<std::string> convertedFields{"legacy_scale",    "lfo_mode",    "sh_loop_length",
                                            "sh2_loop_length", "seq2_length", "seq2_direction"};

// encode appends to whatever the block already holds; starting from an empty block leaves only the
// encoded state.
juce::MemoryBlock encoded (const KVStateFields& fields)
{
    juce::MemoryBlock blob;
    KVProcessorState::encode (fields, blob);
    return blob;
}

// decode returns how many whole fixed blocks it read into stored. resolve then combines stored
// with current for the blocks that were not read. blocksRead optionally reports the decode count.
KVStateFields load (const juce::MemoryBlock& blob, size_t size, const KVStateFields& current, int* blocksRead = nullptr)
{
    KVStateFields stored;
    const auto blocks = KVProcessorState::decode (blob.getData(), (int)size, stored);
    if (blocksRead != nullptr)
        *blocksRead = blocks;
    return KVProcessorState::resolve (stored, blocks, current);
}

void expectValue (double actual, double expected, const std::string& context)
{
    // The tolerance is relative with a floor of 1e-6: an expected 20000 allows 0.02, and an
    // expected 0.5 allows 1e-6.
    EXPECT_NEAR (actual, expected, 1.0e-6 * std::max (1.0, std::abs (expected))) << context;
}
} // namespace

TEST (StateLayout, FieldsWalkTheTranscribedTableInOrder)
{
    // Stands in for the encoder during visitLayout. block opens a new block entry at the running
    // offset, and each typed call operator appends a field row, growing that block and the offset.
    // For example, a block of three int32 fields and one bool occupies 13 bytes.
    struct Recorder
    {
        std::vector<StateLayoutRow> fields;
        std::vector<StateBlockRow> blocks;
        int offset = 0;

        bool block (int index)
        {
            blocks.push_back ({index, offset, 0});
            return true;
        }
        void record (const KVProcessorState::FieldId& id, const char* type, int size)
        {
            // A field is recorded against the most recently opened block, so visitLayout must call
            // block before that block's first field.
            fields.push_back ({blocks.back().block, offset, type, id.toString().toStdString(), {}, {}, {}, {}, {}});
            blocks.back().size += size;
            offset += size;
        }
        void operator() (const int&, const KVProcessorState::FieldId& id) { record (id, "int32", 4); }
        void operator() (const float&, const KVProcessorState::FieldId& id) { record (id, "float32", 4); }
        void operator() (const bool&, const KVProcessorState::FieldId& id) { record (id, "bool", 1); }
    };

    const KVStateFields fields;
    Recorder recorder;
    KVProcessorState::visitLayout (fields, recorder);

    // Field order, offsets, types and block numbers must match the transcribed table row for row.
    ASSERT_EQ (recorder.fields.size(), stateLayout().size());
    for (size_t i = 0; i < stateLayout().size(); ++i)
    {
        const auto& expected = stateLayout()[i];
        const auto& actual = recorder.fields[i];
        EXPECT_EQ (actual.field, expected.field) << "row " << i;
        EXPECT_EQ (actual.offset, expected.offset) << expected.field;
        EXPECT_EQ (actual.type, expected.type) << expected.field;
        EXPECT_EQ (actual.block, expected.block) << expected.field;
    }

    ASSERT_EQ (recorder.blocks.size(), stateBlocks().size());
    for (size_t b = 0; b < stateBlocks().size(); ++b)
    {
        EXPECT_EQ (recorder.blocks[b].offset, stateBlocks()[b].offset) << "block " << b;
        EXPECT_EQ (recorder.blocks[b].size, stateBlocks()[b].size) << "block " << b;
        // The codec's own blockSizes constants must match the sizes walked here as well as the
        // table.
        EXPECT_EQ (KVProcessorState::blockSizes[b], stateBlocks()[b].size) << "block " << b;
    }
    // After the last field the running offset must equal fixedBytes, so the table, the visitor and
    // the constant agree on the total.
    EXPECT_EQ (recorder.offset, KVProcessorState::fixedBytes);
}

TEST (StateLayout, TableInitColumnDiffersFromTheDefaultsInThirtyOneParameters)
{
    int differences = 0;
    for (const auto& r : stateLayout())
        if (r.field != "legacy_scale" && r.field.find ("loop_buffer") == std::string::npos &&
            std::abs (tableValue (r.fresh) - tableValue (r.init)) > 1.0e-9)
            ++differences;
    EXPECT_EQ (differences, 31);
}

TEST (StateCodec, DefaultFieldsEncodeToTheTablesFreshColumn)
{
    const auto fixed = (size_t)fixedBlobBytes();
    const auto blob = encoded (KVStateFields{});
    // An empty name still writes its zero terminator, giving one byte past the fixed part.
    ASSERT_EQ (blob.getSize(), fixed + 1) << "the fixed bytes and the empty name's terminator";
    for (const auto& r : stateLayout())
        expectValue (readBlobField (blob, r), (float)tableValue (r.fresh), r.field);
    // That final byte is the terminator.
    EXPECT_EQ (static_cast<const char*> (blob.getData())[fixed], 0);
}

TEST (StateCodec, EncodeAppendsAfterWhatTheBlockHolds)
{
    const auto fixed = (size_t)fixedBlobBytes();
    // Three bytes already in the block must survive the encode untouched.
    juce::MemoryBlock blob ("abc", 3);
    KVProcessorState::encode (KVStateFields{}, blob);
    ASSERT_EQ (blob.getSize(), 3u + fixed + 1);
    EXPECT_EQ (std::memcmp (blob.getData(), "abc", 3), 0);

    KVStateFields read;
    // Decoding from just past those bytes reads every fixed block.
    EXPECT_EQ (KVProcessorState::decode (static_cast<const char*> (blob.getData()) + 3, (int)fixed + 1, read),
               (int)stateBlocks().size());
}

TEST (StateCodec, EveryFieldAndTheNameReadBackAsWritten)
{
    const auto fixed = (size_t)fixedBlobBytes();
    const auto written = validFields (0);
    const auto blob = encoded (written);
    // The size grows by exactly the name's UTF-8 bytes plus one terminator.
    EXPECT_EQ (blob.getSize(), fixed + written.presetName.getNumBytesAsUTF8() + 1u);

    KVStateFields read;
    ASSERT_EQ (KVProcessorState::decode (blob.getData(), (int)blob.getSize(), read), (int)stateBlocks().size());
    EXPECT_EQ (fieldValues (read), fieldValues (written));
    EXPECT_EQ (read.presetName, written.presetName);

    // Each field is also read from its raw offset in the blob, checking the layout rather than
    // only the round trip.
    for (const auto& r : stateLayout())
        EXPECT_EQ (readBlobField (blob, r), fieldValues (written).at (r.field)) << r.field;
}

TEST (StateCodec, CutBlobsKeepOrTakeTheAbsentValueOfEachMissingBlock)
{
    const auto stored = validFields (0);
    const auto current = validFields (1);
    const auto blob = encoded (stored);

    struct Cut
    {
        size_t size;
        int blocksPresent;
    };
    std::vector<Cut> cuts;
    for (int b = 1; b <= KVProcessorState::numFixedBlocks; ++b)
    {
        // blockStart (b) is where block b begins, so a blob cut there holds blocks 0 to b - 1,
        // which is b whole blocks.
        cuts.push_back ({(size_t)blockStart (b), b});         // ends on a block boundary
        // One byte short leaves block b - 1 incomplete, so only b - 1 blocks count.
        cuts.push_back ({(size_t)blockStart (b) - 1, b - 1}); // one byte short of the block
        // Skipped after the last block and when the next block is a single byte, where one extra
        // byte would complete it.
        if (b < KVProcessorState::numFixedBlocks && KVProcessorState::blockSizes[(size_t)b] > 1)
            cuts.push_back ({(size_t)blockStart (b) + 1, b}); // one byte into the next block
    }

    for (const auto& cut : cuts)
    {
        const auto context = "cut at " + std::to_string (cut.size) + " bytes";
        int blocksRead = -1;
        const auto loaded = fieldValues (load (blob, cut.size, current, &blocksRead));
        EXPECT_EQ (blocksRead, cut.blocksPresent) << context;
        // With no block read there is no state, so the fields are not compared.
        if (cut.blocksPresent == 0)
            continue;

        for (const auto& r : stateLayout())
            if (const auto expected = expectedAfterLoad (r, cut.blocksPresent, stored, current))
                expectValue (loaded.at (r.field), *expected, context + ", " + r.field);
    }
}

TEST (StateCodec, NameIsEmptyUnlessEveryFixedBlockIsThere)
{
    const auto fixed = (size_t)fixedBlobBytes();
    const auto blob = encoded (validFields (0));
    const auto current = validFields (1);
    EXPECT_EQ (load (blob, blob.getSize(), current).presetName, validFields (0).presetName);
    // The name is read only when every fixed block is present: exactly the fixed bytes, one byte
    // fewer, or a cut at 364 bytes all load an empty name.
    EXPECT_TRUE (load (blob, fixed, current).presetName.isEmpty());
    EXPECT_TRUE (load (blob, fixed - 1, current).presetName.isEmpty());
    EXPECT_TRUE (load (blob, 364, current).presetName.isEmpty());
}

TEST (StateCodec, NameEndsAtItsZeroByteOrAtTheEndOfTheData)
{
    const auto fixed = (size_t)fixedBlobBytes();
    auto fields = validFields (0);
    fields.presetName = "Snare";
    auto blob = encoded (fields);
    // Bytes after the terminator are ignored.
    blob.append ("junk", 4);
    EXPECT_EQ (load (blob, blob.getSize(), fields).presetName, "Snare");

    // Cut to three name bytes with no terminator, the name runs to the end of the data and loads
    // as "Sna".
    blob.setSize (fixed + 3); // "Sna" without its terminator
    EXPECT_EQ (load (blob, blob.getSize(), fields).presetName, "Sna");
}

TEST (StateCodec, BrokenUtf8InTheNameBecomesANameThatSavesAndLoadsTheSame)
{
    const auto fixed = (size_t)fixedBlobBytes();
    const std::vector<std::vector<unsigned char>> names = {
        {'A', 0xf0, 0x9f},                                                        // cut inside a character
        {0xc0, 0x9d, 0xcf, 0x3c, 0xe7, 0x85, 0x3c, 0xbf, 0xf0, 0xf4, 0x31, 0x3f}, // overlong and stray bytes
        {0xed, 0xa0, 0x80, 'x'},                                                  // a surrogate
        {0xc0, 0x80, 'y'},                                                        // an overlong zero
        {0xf4, 0x90, 0x80, 0x80},                                                 // beyond the last code point
    };
    for (const auto& bytes : names)
    {
        auto blob = encoded (KVStateFields{});
        // Truncating to the fixed bytes and appending raw bytes leaves the name without a
        // terminator, so it runs to the end of the data.
        blob.setSize (fixed);
        blob.append (bytes.data(), bytes.size());
        const auto name = load (blob, blob.getSize(), KVStateFields{}).presetName;
        // Whatever the loaded name becomes, it must be valid UTF-8.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (name.toRawUTF8(), (int)name.getNumBytesAsUTF8()));

        KVStateFields withName;
        withName.presetName = name;
        const auto again = encoded (withName);
        // Saving and loading that name again must give it back unchanged.
        EXPECT_EQ (load (again, again.getSize(), KVStateFields{}).presetName, name);
    }
}

TEST (StateCodec, DataShorterThanTheFirstBlockIsNoState)
{
    const auto blob = encoded (validFields (0));
    KVStateFields fields;
    // A null pointer reads nothing, even with a size larger than the fixed part.
    EXPECT_EQ (KVProcessorState::decode (nullptr, KVProcessorState::fixedBytes + 1, fields), 0);
    EXPECT_EQ (KVProcessorState::decode (blob.getData(), 0, fields), 0);
    EXPECT_EQ (KVProcessorState::decode (blob.getData(), -5, fields), 0);
    // Sizes 1 to 51 read no block, and 52 reads exactly one, so the first block ends at byte 52.
    for (size_t size = 1; size < 52; ++size)
        EXPECT_EQ (KVProcessorState::decode (blob.getData(), (int)size, fields), 0) << size;
    // A failed decode must leave the output fields at their defaults.
    EXPECT_EQ (fieldValues (fields), fieldValues (KVStateFields{})) << "nothing was read into the fields";
    EXPECT_EQ (KVProcessorState::decode (blob.getData(), 52, fields), 1);
}

TEST (StateCodec, EveryValueIsClampedToItsRange)
{
    const auto valid = validFields (0);
    const auto current = validFields (1);
    for (const auto& r : stateLayout())
    {
        // Fields with no minimum in the table, bools, converted fields and range pairs are covered
        // elsewhere.
        if (r.min == "-" || r.type == "bool" || convertedFields.count (r.field) != 0 || rangePairs.count (r.field) != 0)
            continue;

        const auto low = tableValue (r.min), high = tableValue (r.max);
        // Integers are tried one step past each bound and at the int extremes, floats half a unit
        // past each bound and at ±1e30; each case must load as the nearer bound.
        const std::vector<std::pair<double, double>> cases =
            r.type == "int32" ? std::vector<std::pair<double, double>>{{low - 1, low},
                                                                       {high + 1, high},
                                                                       {std::numeric_limits<int>::min(), low},
                                                                       {std::numeric_limits<int>::max(), high}}
                              : std::vector<std::pair<double, double>>{
                                    {low - 0.5, low}, {high + 0.5, high}, {-1.0e30, low}, {1.0e30, high}};

        for (const auto& [storedValue, expected] : cases)
        {
            auto blob = encoded (valid);
            writeBlobField (blob, r, storedValue);
            const auto loaded = fieldValues (load (blob, blob.getSize(), current));
            // The expected bound is cast to float because the field holds a float.
            expectValue (loaded.at (r.field), (float)expected, r.field + " stored as " + std::to_string (storedValue));
        }
    }
}

TEST (StateCodec, NonFiniteFloatsTakeTheFieldsAbsentValue)
{
    const auto valid = validFields (0);
    const auto current = validFields (1);
    const float nonFinite[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
    for (const auto& r : stateLayout())
    {
        if (r.type != "float32")
            continue;
        for (const auto value : nonFinite)
        {
            auto blob = encoded (valid);
            writeBlobField (blob, r, value);
            const auto loaded = fieldValues (load (blob, blob.getSize(), current));
            // Passing the field's own block number as the count of present blocks predicts the
            // value the field gets when its block is missing.
            const auto expected = expectedAfterLoad (r, r.block, valid, current); // as if its block were missing
            ASSERT_TRUE (expected.has_value());
            ASSERT_TRUE (std::isfinite (loaded.at (r.field))) << r.field;
            expectValue (loaded.at (r.field), *expected, r.field + " stored as " + std::to_string (value));
        }
    }
}

TEST (StateCodec, SwitchesAndConversionsTakeTheirStoredMeaning)
{
    struct Case
    {
        const char* field;
        double stored;
        double loaded;
    };
    // Cases show raw values the conversions remap. sh_loop_length keeps 2 to 4 but loads 5, 1 and
    // -3 as 8, and lfo_mode loads 2 and -1 as 0. Out-of-range patch indices either drop to 0 or
    // clamp (99 to 18, 41 to 40). Non-zero trigger switch values load as 0, while seq_slide3 at
    // 0x80 and daw_sync at 2 load as 1.
    const Case cases[] = {
        {"sh_loop_length", 5, 8},
        {"sh_loop_length", 4, 4},
        {"sh_loop_length", 3, 3},
        {"sh_loop_length", 2, 2},
        {"sh2_loop_length", 1, 8},
        {"sh2_loop_length", -3, 8},
        {"lfo_mode", 2, 0},
        {"lfo_mode", 1, 1},
        {"lfo_mode", -1, 0},
        {"patch3_source", 13, 0},
        {"patch3_source", 12, 0},
        {"patch3_source", 15, 0},
        {"patch3_source", 16, 16},
        {"patch3_source", 99, 18},
        {"patch3_destination", 21, 0},
        {"patch3_destination", 19, 19},
        {"patch3_destination", 24, 24},
        {"patch3_destination", 41, 40},
        {"trig_repeat", 1, 0},
        {"trig_burst", 255, 0},
        {"trig_echo", 7, 0},
        {"seq_slide3", 0x80, 1},
        {"daw_sync", 2, 1},
        {"manual_play", 0, 0},
    };
    for (const auto& c : cases)
    {
        auto blob = encoded (validFields (0));
        writeBlobField (blob, layoutRow (c.field), c.stored);
        // Each case changes one raw field in an otherwise valid blob, so any other conversion
        // cannot mask the result.
        const auto loaded = fieldValues (load (blob, blob.getSize(), validFields (1)));
        EXPECT_EQ (loaded.at (c.field), c.loaded) << c.field << " stored as " << c.stored;
    }
}

TEST (StateCodec, BrokenRangePairsLoadAsTheFullDefaultRange)
{
    struct Case
    {
        int storedMin, storedMax, loadedMin, loadedMax;
    };
    // Inverted or equal stored pairs load as the full default range, as in {12, -12} and {5, 5}.
    // Pairs outside the range are clamped and kept at least one apart: {100, 100} loads as 59..60
    // and {-100, -100} as -60..-59.
    const Case notes[] = {{12, -12, -12, 12}, {5, 5, -12, 12},    {-100, 100, -60, 60},
                          {59, 60, 59, 60},   {100, 100, 59, 60}, {-100, -100, -60, -59}};
    // Velocities follow the same pattern: inverted pairs give 1..127, and {0, 200} clamps to
    // 1..127.
    const Case velocities[] = {{100, 50, 1, 127}, {126, 127, 126, 127}, {0, 200, 1, 127}, {126, 2, 1, 127}};

    const auto check = [] (const char* minField, const char* maxField, const Case& c)
    {
        auto blob = encoded (validFields (0));
        writeBlobField (blob, layoutRow (minField), c.storedMin);
        writeBlobField (blob, layoutRow (maxField), c.storedMax);
        const auto loaded = fieldValues (load (blob, blob.getSize(), validFields (1)));
        EXPECT_EQ (loaded.at (minField), c.loadedMin) << minField << " " << c.storedMin << ".." << c.storedMax;
        EXPECT_EQ (loaded.at (maxField), c.loadedMax) << maxField << " " << c.storedMin << ".." << c.storedMax;
    };
    for (const auto& c : notes)
        check ("seq_note_min", "seq_note_max", c);
    for (const auto& c : velocities)
        check ("seq_velocity_min", "seq_velocity_max", c);
}

TEST (StateCodec, SecondSequencerTakesTheFirstOnesLengthAndDirection)
{
    auto fields = validFields (0);
    fields.seq1Length = 6;
    fields.seq2Length = 3;
    fields.seq1Direction = 2;
    fields.seq2Direction = 1;
    const auto blob = encoded (fields);
    // Whatever the second sequencer stored, loading gives it the first sequencer's length and
    // direction.
    const auto loaded = load (blob, blob.getSize(), validFields (1));
    EXPECT_EQ (loaded.seq2Length, 6);
    EXPECT_EQ (loaded.seq2Direction, 2);
}

TEST (StateCodec, LegacyScaleBecomesAModeRootedAtCWhenTheScaleBlockIsMissing)
{
    // Each pair maps a legacy scale to the quantize mode it loads as: 3 gives 1, 4 gives 2, and 5,
    // 7 and -1 give 0.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 0}, {7, 0}, {-1, 0}};
    auto current = validFields (1);
    current.scaleRoot = 5;
    current.quantizeMode = 6;

    for (const auto& [legacy, mode] : cases)
    {
        auto stored = validFields (0);
        stored.legacyScale = legacy;
        stored.scaleRoot = 9;
        stored.quantizeMode = 7;
        const auto blob = encoded (stored);

        // Cut where block 7 starts, the blob holds blocks 0 to 6. Root becomes 0 and the mode
        // comes from legacy_scale, ignoring both the stored and the current values.
        const auto old = load (blob, (size_t)blockStart (7), current); // written before root and mode were stored
        EXPECT_EQ (old.scaleRoot, 0) << legacy;
        EXPECT_EQ (old.quantizeMode, mode) << legacy;

        // With the whole blob, the stored root and mode win and legacy_scale is ignored.
        const auto recent = load (blob, blob.getSize(), current);
        EXPECT_EQ (recent.scaleRoot, 9) << legacy;
        EXPECT_EQ (recent.quantizeMode, 7) << legacy;
    }
}

TEST (StateCodec, PitchEnvelopeDecaysComeFromTheLegacyIndicesInOlderBlobs)
{
    // The index is clamped to 1..16 before conversion, so 0 loads like 1 (0.018 s) and 40 loads
    // like 16 (1.218 s).
    const std::pair<int, float> cases[] = {{1, 0.018f}, {2, 0.0300178f}, {16, 1.218f}, {0, 0.018f}, {40, 1.218f}};
    for (const auto& [index, seconds] : cases)
    {
        auto stored = validFields (0);
        stored.vco1Sub1Div = index;
        // The second oscillator gets the mirrored index, so both ends of the range are checked in
        // one case.
        stored.vco2Sub1Div = 17 - juce::jlimit (1, 16, index);
        const auto blob = encoded (stored);
        // Cut where block 16 starts, the blob lacks the block holding the decays themselves, so
        // they are derived from the sub-divider indices.
        const auto loaded = load (blob, (size_t)blockStart (16), validFields (1));
        EXPECT_NEAR (loaded.vco1PitchEgDecay, seconds, 1.0e-6f) << index;
        EXPECT_NEAR (loaded.vco2PitchEgDecay,
                     KVParameterSnapshot::legacyPitchEgDecaySeconds (17 - juce::jlimit (1, 16, index)), 1.0e-7f);
        EXPECT_NEAR (KVParameterSnapshot::legacyPitchEgDecaySeconds (index), seconds, 1.0e-6f) << index;
    }
}
