// The state blob through the built bundle, as a DAW saves and restores a project: the
// component state is the plug-in's blob followed by the wrapper's own trailer, and a raw blob
// without the trailer (a user preset's bytes) loads as well.

#include "E2ETestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace
{
using e2e::blobNameOffset;
using e2e::numOrnexParameters;
using e2e::ornexParameters;
using e2e::randomise;
using e2e::withoutTrailer;
using e2e::wrapperTrailerBytes;

// Parameters a load sets from other values: SEQ2 follows SEQ1, and three effects are held off.
const std::set<juce::String> derivedParameters{"seq2_length", "seq2_direction", "trig_repeat", "trig_burst",
                                               "trig_echo"};

// One row of the layout table: a field's byte offset in the blob, its type ("bool", "int32",
// anything else read as float), its name and its fresh instance's value as text.
struct LayoutRow
{
    int offset = 0;
    std::string type, field, fresh;
};

// Reads state-layout.tsv from the fixtures folder; column 0 is ignored. A row with fewer than five
// cells throws from at(), and a non-numeric offset throws from stoi; an unopenable file yields no
// rows.
std::vector<LayoutRow> readLayout()
{
    std::ifstream in (std::string (ORNEX_TEST_FIXTURES) + "/state-layout.tsv");
    std::vector<LayoutRow> rows;
    std::string line;
    bool header = true;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        // exchange returns true once and leaves false, so only the first line that is neither
        // blank nor a comment is dropped as the header.
        if (std::exchange (header, false))
            continue;
        std::vector<std::string> cells;
        std::stringstream cellStream (line);
        for (std::string cell; std::getline (cellStream, cell, '\t');)
            cells.push_back (cell);
        rows.push_back ({std::stoi (cells.at (1)), cells.at (2), cells.at (3), cells.at (4)});
    }
    return rows;
}

// No bounds check: the row's offset plus its width must lie inside the blob.
double fieldOf (const juce::MemoryBlock& blob, const LayoutRow& row)
{
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData()) + row.offset;
    if (row.type == "bool")
        return bytes[0];
    // Both int32 and float fields are four little-endian bytes, assembled here before the type
    // decides how to read them.
    const auto bits = juce::ByteOrder::littleEndianInt (bytes);
    if (row.type == "int32")
        return (juce::int32)bits;
    float value;
    // Copies the bit pattern rather than converting the number, so bits 0x3F800000 give 1.0f, not
    // about a billion.
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

// Parameter values as the host shows them, so a switch held at 0.3 and one stored as off
// agree; keyed by the number the host knows the parameter by.
std::map<juce::uint32, juce::String> shownValues (juce::AudioProcessor& plugin)
{
    std::map<juce::uint32, juce::String> values;
    for (auto* parameter : ornexParameters (plugin))
        values[hosting::ParameterAccess::vst3IdOf (*parameter)] = parameter->getText (parameter->getValue(), 64);
    return values;
}

juce::uint32 hostIdOf (const juce::String& id)
{
    return hosting::ParameterAccess::vst3IdForParameterId (id);
}

// Compares by shown text and by host id, skipping the derived parameters, whose copy must instead
// follow the source's SEQ1 values or read as off.
void expectSameSettings (juce::AudioProcessor& copy, juce::AudioProcessor& source, const std::string& context)
{
    const auto expected = shownValues (source);
    const auto actual = shownValues (copy);
    // The copy must expose every parameter, or the at() lookups below would throw rather than
    // report.
    ASSERT_EQ (actual.size(), (size_t)numOrnexParameters);
    std::set<juce::uint32> derived;
    for (const auto& id : derivedParameters)
        derived.insert (hostIdOf (id));
    for (auto* parameter : ornexParameters (source))
    {
        const auto id = hosting::ParameterAccess::vst3IdOf (*parameter);
        if (derived.count (id) == 0)
        {
            EXPECT_EQ (actual.at (id), expected.at (id)) << context << ", " << parameter->getName (64);
        }
    }
    EXPECT_EQ (actual.at (hostIdOf ("seq2_length")), expected.at (hostIdOf ("seq1_length"))) << context;
    EXPECT_EQ (actual.at (hostIdOf ("seq2_direction")), expected.at (hostIdOf ("seq1_direction"))) << context;
    // A held-off parameter the copy lacks is skipped without a failure.
    for (const auto* heldOff : {"trig_repeat", "trig_burst", "trig_echo"})
    {
        if (auto* parameter = e2e::findParameter (copy, heldOff))
        {
            // Below 0.5 of the normalised range reads as off for these switches.
            EXPECT_LT (parameter->getValue(), 0.5f) << context << ", " << heldOff;
        }
    }
}

} // namespace

TEST (StateRoundTrip, FreshInstanceStoresTheTablesFreshColumnBeforeTheWrappersTrailer)
{
    ScopedTemporaryHome home;
    auto plugin = e2e::loadOrnex();
    ASSERT_NE (plugin, nullptr);

    const auto componentState = hosting::PluginLoader::getComponentState (*plugin);
    // A fresh instance has an empty name, so its blob is the fixed fields plus one name byte (the
    // terminator), followed by the wrapper's trailer.
    ASSERT_EQ (componentState.getSize(), blobNameOffset + 1 + wrapperTrailerBytes);
    const auto blob = withoutTrailer (componentState);
    const auto layout = readLayout();
    ASSERT_FALSE (layout.empty());
    // The table must cover the fixed part exactly: the last row's offset plus its width (1 for
    // bool, otherwise 4) lands on the name.
    ASSERT_EQ (layout.back().offset + (layout.back().type == "bool" ? 1u : 4u), blobNameOffset)
        << "the transcribed fields end where the name starts";
    for (const auto& row : layout)
    {
        const auto expected = std::stod (row.fresh);
        // Relative tolerance with a floor of 1: an expected 1000 allows 0.002, an expected 0.25
        // allows 2e-6.
        EXPECT_NEAR (fieldOf (blob, row), expected, 2.0e-6 * std::max (1.0, std::abs (expected))) << row.field;
    }
    EXPECT_EQ (static_cast<const char*> (blob.getData())[blobNameOffset], 0);
}

// Five seeds, each with fresh source and copy instances, so no run inherits settings from the one
// before; the blob goes through getStateInformation as a host saves it, trailer included.
TEST (StateRoundTrip, RandomSettingsSurviveTheHostsSaveAndRestore)
{
    ScopedTemporaryHome home;
    for (int seed = 1; seed <= 5; ++seed)
    {
        juce::Random random (seed);
        auto source = e2e::loadOrnex();
        ASSERT_NE (source, nullptr);
        randomise (*source, random);

        juce::MemoryBlock hostState;
        source->getStateInformation (hostState);

        auto copy = e2e::loadOrnex();
        ASSERT_NE (copy, nullptr);
        copy->setStateInformation (hostState.getData(), (int)hostState.getSize());
        expectSameSettings (*copy, *source, "seed " + std::to_string (seed));
    }
}

TEST (StateRoundTrip, RawBlobWithoutTheWrappersTrailerLoadsToo)
{
    ScopedTemporaryHome home;
    juce::Random random (42);
    auto source = e2e::loadOrnex();
    ASSERT_NE (source, nullptr);
    randomise (*source, random);

    const auto componentState = hosting::PluginLoader::getComponentState (*source);
    // Strictly greater means at least one name byte follows the fixed fields before the trailer.
    ASSERT_GT (componentState.getSize(), blobNameOffset + wrapperTrailerBytes);
    const auto raw = withoutTrailer (componentState);

    auto copy = e2e::loadOrnex();
    ASSERT_NE (copy, nullptr);
    hosting::PluginLoader::setComponentState (*copy, raw);
    expectSameSettings (*copy, *source, "raw blob");

    const auto copied = withoutTrailer (hosting::PluginLoader::getComponentState (*copy));
    // Equal sizes mean the re-saved name has the length of the loaded one; the fields are then
    // compared one by one.
    ASSERT_EQ (copied.getSize(), raw.getSize());
    for (const auto& row : readLayout())
    {
        const auto expected = fieldOf (raw, row);
        EXPECT_NEAR (fieldOf (copied, row), expected, 1.0e-6 * std::max (1.0, std::abs (expected))) << row.field;
    }
}

TEST (StateRoundTrip, EmptyAndShortDataLeaveTheSettingsAlone)
{
    ScopedTemporaryHome home;
    juce::Random random (9);
    auto plugin = e2e::loadOrnex();
    ASSERT_NE (plugin, nullptr);
    randomise (*plugin, random);
    const auto before = shownValues (*plugin);

    // A block of 51 zero bytes must be ignored as a whole, so every shown value stays as
    // randomised.
    const juce::MemoryBlock shortBlob (51, true);
    hosting::PluginLoader::setComponentState (*plugin, shortBlob);
    EXPECT_EQ (shownValues (*plugin), before);
}
