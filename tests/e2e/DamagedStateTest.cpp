// A DAW hands back whatever its project file holds. Through the built bundle, as a host
// restores a project: damage in the wrapper's trailer (its length field above all, which
// once moved the reads outside the host's bytes) or anywhere else loads without a crash and
// leaves every setting finite, and an undamaged state still loads bit for bit.

#include "E2ETestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using e2e::wrapperTrailerBytes;

// The trailer ends with the 8-byte length of the wrapper's private data and its identifier.
using WrapperTrailer::identifierBytes;
constexpr size_t lengthFieldFromEnd = identifierBytes + 8;
// The private data's length plus these bytes (its leading zeros and the length field, the
// identifier) must fit inside the data for the trailer to be read at all.
constexpr juce::uint64 trailerOverhead = identifierBytes + 2 * 8;

juce::uint64 lengthField (const juce::MemoryBlock& state)
{
    juce::uint64 length = 0;
    std::memcpy (&length, static_cast<const char*> (state.getData()) + state.getSize() - lengthFieldFromEnd,
                 sizeof (length));
    return juce::ByteOrder::swapIfBigEndian (length);
}

juce::MemoryBlock withLengthField (juce::MemoryBlock state, juce::uint64 length)
{
    length = juce::ByteOrder::swapIfBigEndian (length);
    std::memcpy (static_cast<char*> (state.getData()) + state.getSize() - lengthFieldFromEnd, &length, sizeof (length));
    return state;
}

bool trailerFits (const juce::MemoryBlock& state)
{
    return state.getSize() >= trailerOverhead && lengthField (state) <= state.getSize() - trailerOverhead;
}

void expectFiniteSettings (juce::AudioProcessor& plugin, const std::string& context)
{
    for (auto* parameter : e2e::ornexParameters (plugin))
    {
        const auto value = parameter->getValue();
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
            << context << ": " << parameter->getName (64) << " = " << value;
    }
}

std::string describe (const juce::MemoryBlock& bytes)
{
    return juce::String::toHexString (bytes.getData(), (int)bytes.getSize(), 0).toStdString();
}

// A source instance with settings a musician could make, its state as a host stores it, and
// a second instance that loads the damaged copies.
struct DamagedStates : ::testing::Test
{
    e2e::ScopedTemporaryHome home;
    std::unique_ptr<juce::AudioPluginInstance> source = e2e::loadOrnex();
    std::unique_ptr<juce::AudioPluginInstance> target = e2e::loadOrnex();
    juce::MemoryBlock saved;

    void SetUp() override
    {
        ASSERT_NE (source, nullptr);
        ASSERT_NE (target, nullptr);
        juce::Random random (17);
        e2e::randomise (*source, random);
        saved = hosting::PluginLoader::getComponentState (*source);
        ASSERT_GT (saved.getSize(), e2e::blobNameOffset + e2e::wrapperTrailerBytes);
        ASSERT_EQ (lengthField (saved), wrapperTrailerBytes - trailerOverhead);
    }

    juce::MemoryBlock load (const juce::MemoryBlock& bytes)
    {
        hosting::PluginLoader::setComponentState (*target, bytes);
        return hosting::PluginLoader::getComponentState (*target);
    }

    void expectTheUndamagedStateLoadsBitForBit() { EXPECT_EQ (describe (load (saved)), describe (saved)); }

    void expectALengthOfTheSavedStateLoads (juce::uint64 length, const std::string& context)
    {
        const auto damaged = withLengthField (saved, length);
        const auto reloaded = load (damaged);
        expectFiniteSettings (*target, context);

        // A length that cannot fit leaves the trailer unread, and the plug-in's reader stops
        // at the end of its own blob: the whole project comes back.
        if (!trailerFits (damaged))
        {
            EXPECT_EQ (describe (reloaded), describe (saved)) << context;
        }
    }
};
} // namespace

TEST_F (DamagedStates, EverySingleBitFlipOfTheTrailersLengthLoadsWithoutACrash)
{
    for (int bit = 0; bit < 64; ++bit)
        expectALengthOfTheSavedStateLoads (lengthField (saved) ^ (juce::uint64 (1) << bit),
                                           "length bit " + std::to_string (bit));
    expectTheUndamagedStateLoadsBitForBit();
}

TEST_F (DamagedStates, ExtremeLengthsLoadWithoutACrash)
{
    const juce::uint64 lengths[] = {0,
                                    saved.getSize(),
                                    saved.getSize() - trailerOverhead,
                                    saved.getSize() - trailerOverhead + 1,
                                    juce::uint64 (1) << 63,
                                    ~juce::uint64 (0),
                                    juce::uint64 (0x7fffffff),
                                    juce::uint64 (0x80000000)};
    for (const auto length : lengths)
        expectALengthOfTheSavedStateLoads (length, "length " + std::to_string (length));
    expectTheUndamagedStateLoadsBitForBit();
}

TEST_F (DamagedStates, ATrailerWithNothingBeforeItChangesNoSetting)
{
    ASSERT_EQ (describe (load (saved)), describe (saved));

    const auto trailerStart = saved.getSize() - wrapperTrailerBytes;
    const juce::MemoryBlock bareTrailer (static_cast<const char*> (saved.getData()) + trailerStart,
                                         wrapperTrailerBytes);
    // The same without its leading zeros, and only its length field and identifier.
    const juce::MemoryBlock withoutZeros (static_cast<const char*> (saved.getData()) + trailerStart + 8,
                                          wrapperTrailerBytes - 8);
    const juce::MemoryBlock lengthAndIdentifier (
        static_cast<const char*> (saved.getData()) + saved.getSize() - lengthFieldFromEnd, lengthFieldFromEnd);

    EXPECT_EQ (describe (load (bareTrailer)), describe (saved));

    for (const auto* bytes : {&withoutZeros, &lengthAndIdentifier})
    {
        load (*bytes);
        expectFiniteSettings (*target, "trailer of " + std::to_string (bytes->getSize()) + " bytes alone");
    }
    expectTheUndamagedStateLoadsBitForBit();
}

TEST_F (DamagedStates, PrivateDataWhoseCountsAreDamagedIsNotParsed)
{
    // A trailer that fits, whose private data claims a property holding 2^31 - 1 items: read as
    // a tree, the loop over them took the host's memory and never ended.
    const juce::uint8 claimsHugeArray[] = {'J', 'U', 'C', 'E', 'P', 'r',  'i',  'v',  'a',  't', 'e', 'D',
                                           'a', 't', 'a', 0,   1,   1,    'B',  'y',  'p',  'a', 's', 's',
                                           0,   1,   5,   7,   4,   0xff, 0xff, 0xff, 0x7f, 0};
    juce::MemoryBlock damaged (saved.getData(), saved.getSize() - wrapperTrailerBytes);
    damaged.append ("\0\0\0\0\0\0\0\0", 8);
    damaged.append (claimsHugeArray, sizeof (claimsHugeArray));
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint64)sizeof (claimsHugeArray));
    damaged.append (&length, sizeof (length));
    damaged.append (WrapperTrailer::identifier, identifierBytes);
    ASSERT_TRUE (trailerFits (damaged));

    EXPECT_EQ (describe (load (damaged)), describe (saved));
}

TEST_F (DamagedStates, RandomDamageAnywhereNeverCrashesTheHost)
{
    juce::Random random (2024);
    for (int round = 0; round < 1500; ++round)
    {
        juce::MemoryBlock damaged (saved);
        auto* bytes = static_cast<juce::uint8*> (damaged.getData());
        const auto size = (int)damaged.getSize();
        const auto trailerStart = size - (int)wrapperTrailerBytes;
        // Half the damage lands in the trailer, where the wrapper reads before the plug-in does.
        const auto somewhere = [&] {
            return random.nextBool() ? trailerStart + random.nextInt ((int)wrapperTrailerBytes) : random.nextInt (size);
        };

        switch (round % 5)
        {
        case 0:
            for (int flips = 1 + random.nextInt (4); --flips >= 0;)
                bytes[somewhere()] ^= (juce::uint8) (1 << random.nextInt (8));
            break;
        case 1:
            for (int writes = 1 + random.nextInt (8); --writes >= 0;)
                bytes[somewhere()] = (juce::uint8)random.nextInt (256);
            break;
        case 2:
            damaged = withLengthField (damaged, (juce::uint64)random.nextInt64());
            break;
        case 3:
        {
            // Cut out a piece, so the trailer's identifier still ends the data but moved.
            const auto keptEnd = size - (int)identifierBytes;
            const auto from = random.nextInt (keptEnd);
            damaged.removeSection ((size_t)from, (size_t)(1 + random.nextInt (juce::jmin (64, keptEnd - from))));
            break;
        }
        default:
        {
            juce::MemoryBlock inserted ((size_t)(1 + random.nextInt (48)));
            random.fillBitsRandomly (inserted.getData(), inserted.getSize());
            damaged.insert (inserted.getData(), inserted.getSize(), (size_t)somewhere());
            break;
        }
        }

        load (damaged);
        expectFiniteSettings (*target, "round " + std::to_string (round));
        if (::testing::Test::HasFailure())
            break;
    }

    const auto rendered = e2e::render (*target, 48000.0, 512, 48000, e2e::noteAt (48, 100, 0, 24000));
    for (int channel = 0; channel < rendered.getNumChannels(); ++channel)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (rendered.getSample (channel, i))) << "sample " << i;

    expectTheUndamagedStateLoadsBitForBit();
}

TEST_F (DamagedStates, TheWrappersBypassStillTravelsWithTheState)
{
    auto* sourceBypass = source->getBypassParameter();
    auto* targetBypass = target->getBypassParameter();
    ASSERT_NE (sourceBypass, nullptr);
    ASSERT_NE (targetBypass, nullptr);

    for (const auto bypassed : {true, false})
    {
        sourceBypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        load (hosting::PluginLoader::getComponentState (*source));
        EXPECT_EQ (targetBypass->getValue() >= 0.5f, bypassed);
    }
}
