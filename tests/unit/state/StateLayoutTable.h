#pragma once

// The hand-transcribed blob layout (tests/fixtures/state-layout.tsv and state-blocks.tsv) and
// helpers that read a blob or a KVStateFields by field name, so tests compare against the table
// instead of restating the code.

#include "processor/KVProcessorState.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct StateLayoutRow
{
    int block = 0;
    int offset = 0;
    std::string type; // "int32", "float32" or "bool"
    std::string field;
    std::string fresh, init, absent;
    std::string min, max; // "-" when the value is converted, not clamped

    int size() const { return type == "bool" ? 1 : 4; }
};

struct StateBlockRow
{
    int block = 0;
    int offset = 0;
    int size = 0;
};

const std::vector<StateLayoutRow>& stateLayout();
const std::vector<StateBlockRow>& stateBlocks();

// The value of one field read from a blob at the table's offset (bools as 0 or 1).
double readBlobField (const juce::MemoryBlock& blob, const StateLayoutRow& row);
void writeBlobField (juce::MemoryBlock& blob, const StateLayoutRow& row, double value);

// Every field of a KVStateFields by its id (the table's field names), bools as 0 or 1.
std::map<std::string, double> fieldValues (const KVStateFields& fields);
void setFieldValue (KVStateFields& fields, const std::string& id, double value);

// The table's values for a column ("fresh", "init") as numbers; "keep" and "legacy" are not numbers.
double tableValue (const std::string& text);
bool isNumber (const std::string& text);

int blockStart (int block);
// The bytes of every block before the name, as the table has them.
int fixedBlobBytes();
const StateLayoutRow& layoutRow (const std::string& field);

// Distinct in-range values for every field; another salt gives another, different set.
KVStateFields validFields (int salt);

// The quantize mode an older version's scale choice stands for.
int legacyModeFor (int legacy);

// What the table says a field holds after loading `stored` cut down to `blocksPresent` blocks over
// `current`; nothing for the legacy scale, which is no value of its own after a load.
std::optional<double> expectedAfterLoad (const StateLayoutRow& row, int blocksPresent, const KVStateFields& stored,
                                         const KVStateFields& current);
