/*
 * Loads the two tab-separated layout fixtures once each into cached row vectors and answers
 * questions about them: where a field sits in a state blob, where each block starts and ends, and
 * what a field should hold after a load. readBlobField and writeBlobField reach into a raw blob
 * through a row's offset and type, while fieldValues and setFieldValue reach a KVStateFields
 * through KVProcessorState::visitLayout, matching by the same field id strings the table uses.
 * validFields builds in-range field sets from the min and max columns. expectedAfterLoad combines
 * the absent column with a stored and a current field set to predict each value after a possibly
 * cut load.
 */
#include "StateLayoutTable.h"
#include "processor/KVParameterSnapshot.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <set>
#include <stdexcept>

namespace
{
// Reads ORNEX_TEST_FIXTURES/name as rows of tab-separated cells and throws std::runtime_error if
// the file can't be opened. Blank lines and lines starting with '#' are dropped, and so is the
// first remaining line, the column header. A trailing tab yields no empty last cell, so a short
// row only shows up later as std::out_of_range from cells.at.
std::vector<std::vector<std::string>> readTable (const char* name)
{
    std::ifstream in (std::string (ORNEX_TEST_FIXTURES) + "/" + name);
    if (!in)
        throw std::runtime_error (std::string ("missing fixture ") + name);

    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool header = true;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first non-comment line is the header; comment lines before it don't count.
        if (header)
        {
            header = false;
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream cellStream (line);
        std::string cell;
        while (std::getline (cellStream, cell, '\t'))
            cells.push_back (cell);
        rows.push_back (cells);
    }
    return rows;
}

// Adapter handed to visitLayout: block answers true for any block number, and each visited value
// is forwarded to fn with its FieldId turned into a std::string, so callers match on the table's
// field names.
template<typename Fn>
struct FieldVisitor
{
    Fn fn;
    bool block (int) { return true; }
    template<typename T>
    void operator() (T& value, const KVProcessorState::FieldId& id)
    {
        fn (value, id.toString().toStdString());
    }
};

template<typename Fn>
void forEachField (KVStateFields& fields, Fn fn)
{
    FieldVisitor<Fn> visitor{fn};
    KVProcessorState::visitLayout (fields, visitor);
}
} // namespace

const std::vector<StateLayoutRow>& stateLayout()
{
    // Parsed once on the first call as a function-local static, then shared. Columns map in order
    // to block, offset, type, field, fresh, init, absent, min and max, and block and offset must
    // be integers or std::stoi throws.
    static const auto rows = []
    {
        std::vector<StateLayoutRow> result;
        for (const auto& cells : readTable ("state-layout.tsv"))
            result.push_back ({std::stoi (cells.at (0)), std::stoi (cells.at (1)), cells.at (2), cells.at (3),
                               cells.at (4), cells.at (5), cells.at (6), cells.at (7), cells.at (8)});
        return result;
    }();
    return rows;
}

const std::vector<StateBlockRow>& stateBlocks()
{
    // Same one-time parse for the block table: block number, start offset and size in bytes.
    static const auto rows = []
    {
        std::vector<StateBlockRow> result;
        for (const auto& cells : readTable ("state-blocks.tsv"))
            result.push_back ({std::stoi (cells.at (0)), std::stoi (cells.at (1)), std::stoi (cells.at (2))});
        return result;
    }();
    return rows;
}

// A bool is its single byte as stored; int32 and float32 are four little-endian bytes, either
// sign-cast or bit-copied into a float. Any type other than bool or int32 is read as a float. The
// blob must hold at least row.offset + row.size() bytes.
double readBlobField (const juce::MemoryBlock& blob, const StateLayoutRow& row)
{
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData()) + row.offset;
    if (row.type == "bool")
        return bytes[0];
    const auto bits = juce::ByteOrder::littleEndianInt (bytes);
    if (row.type == "int32")
        return (double)(juce::int32)bits;
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

// Inverse of readBlobField, least significant byte first: an int32 of 1 writes 01 00 00 00 and -1
// writes four 0xFF bytes. Every type other than bool and int32 is narrowed to float, so NaN and
// infinity are stored in their float encoding.
void writeBlobField (juce::MemoryBlock& blob, const StateLayoutRow& row, double value)
{
    auto* bytes = static_cast<juce::uint8*> (blob.getData()) + row.offset;
    if (row.type == "bool")
    {
        bytes[0] = (juce::uint8)value;
        return;
    }
    juce::uint32 bits;
    if (row.type == "int32")
    {
        bits = (juce::uint32) (juce::int32)value;
    }
    else
    {
        const auto asFloat = (float)value;
        std::memcpy (&bits, &asFloat, sizeof (bits));
    }
    for (int i = 0; i < 4; ++i)
        bytes[i] = (juce::uint8) (bits >> (8 * i));
}

// Works on a copy because forEachField needs a mutable KVStateFields; each visited value is cast
// to double, so bools become 0 or 1.
std::map<std::string, double> fieldValues (const KVStateFields& fields)
{
    std::map<std::string, double> values;
    auto copy = fields;
    forEachField (copy, [&] (auto& value, const std::string& id) { values[id] = (double)value; });
    return values;
}

// Walks every field and assigns to the one whose id matches. A bool becomes value != 0 and other
// types take a C cast, so 2.7 lands in an int as 2. An unknown id throws once the walk is over.
void setFieldValue (KVStateFields& fields, const std::string& id, double value)
{
    bool found = false;
    forEachField (fields,
                  [&] (auto& field, const std::string& fieldId)
                  {
                      if (fieldId != id)
                          return;
                      using T = std::decay_t<decltype (field)>;
                      if constexpr (std::is_same_v<T, bool>)
                          field = value != 0.0;
                      else
                          field = (T)value;
                      found = true;
                  });
    if (!found)
        throw std::runtime_error ("no field " + id);
}

// True only when strtod consumes the whole non-empty text. "1.5" and "-3" pass, while "-", "keep"
// and "1 " fail, which is how the table's placeholder words are told apart from numbers.
bool isNumber (const std::string& text)
{
    char* end = nullptr;
    std::strtod (text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

double tableValue (const std::string& text)
{
    if (!isNumber (text))
        throw std::runtime_error ("not a number: " + text);
    return std::stod (text);
}

// Start offset of a block by its row position. Any number past the last row gives the end of the
// fixed part.
int blockStart (int block)
{
    return block < (int)stateBlocks().size() ? stateBlocks()[(size_t)block].offset : fixedBlobBytes();
}

// End of the last block row, its offset plus its size; state-blocks.tsv needs at least one row.
int fixedBlobBytes()
{
    return stateBlocks().back().offset + stateBlocks().back().size;
}

// Linear search by field name; the first matching row wins.
const StateLayoutRow& layoutRow (const std::string& field)
{
    for (const auto& r : stateLayout())
        if (r.field == field)
            return r;
    throw std::runtime_error ("no row " + field);
}

// Sets every clamped field (min not "-") to a point between its min and max, and rows with "-"
// keep the KVStateFields defaults. fraction stays within about 0.15 to 0.843. For the first row
// (index 1), salt 0 gives 37 % 101 = 37 and 0.15 + 0.7 * 37 / 101 ≈ 0.406, while salt 1 gives 90
// and ≈ 0.774.
KVStateFields validFields (int salt)
{
    KVStateFields fields;
    int index = 0;
    for (const auto& r : stateLayout())
    {
        ++index;
        if (r.min == "-")
            continue;
        const auto low = tableValue (r.min), high = tableValue (r.max);
        const auto fraction = 0.15 + 0.7 * ((index * 37 + salt * 53) % 101) / 101.0;
        double value = low + (high - low) * fraction;
        // Bools alternate with the row index and flip between salts; int32 values are rounded to a
        // whole number inside the range.
        if (r.type == "bool")
            value = (index + salt) % 2;
        else if (r.type == "int32")
            value = std::round (value);
        setFieldValue (fields, r.field, value);
    }

    // Keeps patch sources out of 12..15 and destinations out of 20..23, with different
    // replacements for salt 0 and salt 1, as randomise does for the processor.
    for (size_t i = 0; i < 8; ++i)
    {
        if (fields.patchSource[i] >= 12 && fields.patchSource[i] <= 15)
            fields.patchSource[i] = 11 - salt;
        if (fields.patchDestination[i] >= 20 && fields.patchDestination[i] <= 23)
            fields.patchDestination[i] = 19 - salt;
    }
    // Fixed per salt so each differs between salt 0 and salt 1; both note and velocity pairs keep
    // min below max.
    fields.legacyScale = 4;
    fields.lfoMode = salt == 0 ? 1 : 0;
    fields.shLoopLength = salt == 0 ? 3 : 4;
    fields.sh2LoopLength = salt == 0 ? 2 : 3;
    fields.seqNoteMin = salt == 0 ? -30 : -5;
    fields.seqNoteMax = salt == 0 ? 30 : 40;
    fields.seqVelocityMin = salt == 0 ? 20 : 30;
    fields.seqVelocityMax = salt == 0 ? 90 : 100;
    // SEQ2 copies SEQ1 and the three trig flags are on only for salt 0, so a load that derives
    // SEQ2 and clears the trigs shows a visible change.
    fields.seq2Length = fields.seq1Length;
    fields.seq2Direction = fields.seq1Direction;
    fields.trigRepeat = fields.trigBurst = fields.trigEcho = salt == 0;
    fields.presetName =
        salt == 0 ? juce::String (juce::CharPointer_UTF8 ("Kick \xc3\xbc 808")) : juce::String ("current");
    return fields;
}

// Maps scale choices 1 and 3 to mode 1, 2 and 4 to mode 2, and anything else to 0; the legacyScale
// of 4 set by validFields gives 2.
int legacyModeFor (int legacy)
{
    return legacy == 1 || legacy == 3 ? 1 : (legacy == 2 || legacy == 4 ? 2 : 0);
}

// The first case that applies wins, so order matters. legacy_scale has no expectation, trig flags
// always load as 0, and the SEQ2 fields take whatever SEQ1's rows expect. A missing scale_root or
// quantize_mode block is rebuilt from legacy_scale when that block is present. Otherwise a field
// in a present block is the stored value, and a missing one is the current value ("keep"), a decay
// derived from the stored division ("legacy"), or the absent column's number.
std::optional<double> expectedAfterLoad (const StateLayoutRow& r, int blocksPresent, const KVStateFields& storedFields,
                                         const KVStateFields& currentFields)
{
    const auto stored = fieldValues (storedFields);
    const auto current = fieldValues (currentFields);
    // Blocks count from 0: with blocksPresent 3, rows in blocks 0, 1 and 2 are present.
    const bool present = r.block < blocksPresent;

    if (r.field == "legacy_scale")
        return std::nullopt;
    if (r.field == "trig_repeat" || r.field == "trig_burst" || r.field == "trig_echo")
        return 0.0;
    if (r.field == "seq2_length")
        return expectedAfterLoad (layoutRow ("seq1_length"), blocksPresent, storedFields, currentFields);
    if (r.field == "seq2_direction")
        return expectedAfterLoad (layoutRow ("seq1_direction"), blocksPresent, storedFields, currentFields);
    if ((r.field == "scale_root" || r.field == "quantize_mode") && !present &&
        layoutRow ("legacy_scale").block < blocksPresent)
        return r.field == "scale_root" ? 0.0 : (double)legacyModeFor (storedFields.legacyScale);
    if (present)
        return stored.at (r.field);
    if (r.absent == "keep")
        return current.at (r.field);
    // The division field's id is built from the first four characters of this field's name, so a
    // field "abcd_x" reads the stored "abcd_sub1_div".
    if (r.absent == "legacy")
        return KVParameterSnapshot::legacyPitchEgDecaySeconds ((int)stored.at (r.field.substr (0, 4) + "_sub1_div"));
    return tableValue (r.absent);
}
