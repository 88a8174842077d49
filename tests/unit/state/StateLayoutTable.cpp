#include "StateLayoutTable.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace
{
std::vector<std::vector<std::string>> readTable (const char* name)
{
    std::ifstream in (std::string (ORNEX_TEST_FIXTURES) + "/" + name);
    if (! in)
        throw std::runtime_error (std::string ("missing fixture ") + name);

    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool header = true;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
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

template <typename Fn>
struct FieldVisitor
{
    Fn fn;
    bool block (int) { return true; }
    template <typename T>
    void operator() (T& value, const KVProcessorState::FieldId& id)
    {
        fn (value, id.toString().toStdString());
    }
};

template <typename Fn>
void forEachField (KVStateFields& fields, Fn fn)
{
    FieldVisitor<Fn> visitor { fn };
    KVProcessorState::visitLayout (fields, visitor);
}
} // namespace

const std::vector<StateLayoutRow>& stateLayout()
{
    static const auto rows = []
    {
        std::vector<StateLayoutRow> result;
        for (const auto& cells : readTable ("state-layout.tsv"))
            result.push_back ({ std::stoi (cells.at (0)), std::stoi (cells.at (1)), cells.at (2), cells.at (3),
                                cells.at (4), cells.at (5), cells.at (6), cells.at (7), cells.at (8) });
        return result;
    }();
    return rows;
}

const std::vector<StateBlockRow>& stateBlocks()
{
    static const auto rows = []
    {
        std::vector<StateBlockRow> result;
        for (const auto& cells : readTable ("state-blocks.tsv"))
            result.push_back ({ std::stoi (cells.at (0)), std::stoi (cells.at (1)), std::stoi (cells.at (2)) });
        return result;
    }();
    return rows;
}

double readBlobField (const juce::MemoryBlock& blob, const StateLayoutRow& row)
{
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData()) + row.offset;
    if (row.type == "bool")
        return bytes[0];
    const auto bits = juce::ByteOrder::littleEndianInt (bytes);
    if (row.type == "int32")
        return (double) (juce::int32) bits;
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

void writeBlobField (juce::MemoryBlock& blob, const StateLayoutRow& row, double value)
{
    auto* bytes = static_cast<juce::uint8*> (blob.getData()) + row.offset;
    if (row.type == "bool")
    {
        bytes[0] = (juce::uint8) value;
        return;
    }
    juce::uint32 bits;
    if (row.type == "int32")
    {
        bits = (juce::uint32) (juce::int32) value;
    }
    else
    {
        const auto asFloat = (float) value;
        std::memcpy (&bits, &asFloat, sizeof (bits));
    }
    for (int i = 0; i < 4; ++i)
        bytes[i] = (juce::uint8) (bits >> (8 * i));
}

std::map<std::string, double> fieldValues (const KVStateFields& fields)
{
    std::map<std::string, double> values;
    auto copy = fields;
    forEachField (copy, [&] (auto& value, const std::string& id) { values[id] = (double) value; });
    return values;
}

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
                          field = (T) value;
                      found = true;
                  });
    if (! found)
        throw std::runtime_error ("no field " + id);
}

bool isNumber (const std::string& text)
{
    char* end = nullptr;
    std::strtod (text.c_str(), &end);
    return ! text.empty() && end == text.c_str() + text.size();
}

double tableValue (const std::string& text)
{
    if (! isNumber (text))
        throw std::runtime_error ("not a number: " + text);
    return std::stod (text);
}
