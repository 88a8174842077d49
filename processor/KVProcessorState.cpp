#include "processor/KVProcessorState.h"

#include "processor/KVParameterSnapshot.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A float from outside (a blob, a host) can be NaN or infinite, and jlimit lets NaN through.
float limitStored (float value, float low, float high, float whenNotFinite)
{
    const auto chosen = std::isfinite (value) ? value : whenNotFinite;
    return std::isfinite (chosen) ? juce::jlimit (low, high, chosen) : low;
}

int limitStoredInt (int value, int low, int high)
{
    return juce::jlimit (low, high, value);
}

[[maybe_unused]] int blockOffset (int block)
{
    int offset = 0;
    for (int i = 0; i < block; ++i)
        offset += KVProcessorState::blockSizes[(size_t)i];
    return offset;
}

struct BlobWriter
{
    juce::MemoryOutputStream& out;
    juce::int64 start = out.getPosition();

    bool block (int index)
    {
        jassert (out.getPosition() - start == blockOffset (index));
        juce::ignoreUnused (index);
        return true;
    }

    void operator() (int value, const KVProcessorState::FieldId&) { out.writeInt (value); }
    void operator() (float value, const KVProcessorState::FieldId&) { out.writeFloat (value); }
    void operator() (bool value, const KVProcessorState::FieldId&) { out.writeBool (value); }
};

struct BlobReader
{
    juce::MemoryInputStream& in;
    int blocksRead = 0;

    // A block is taken only when it is whole; the first one that is not ends the reading, so
    // bytes of a cut block never reach later fields at the wrong offsets.
    bool block (int index)
    {
        if (in.getNumBytesRemaining() < KVProcessorState::blockSizes[(size_t)index])
            return false;
        blocksRead = index + 1;
        return true;
    }

    void operator() (int& value, const KVProcessorState::FieldId&) { value = in.readInt(); }
    void operator() (float& value, const KVProcessorState::FieldId&) { value = in.readFloat(); }
    void operator() (bool& value, const KVProcessorState::FieldId&) { value = in.readByte() != 0; }
};

juce::String readName (const char* bytes, size_t available)
{
    const auto* end = static_cast<const char*> (std::memchr (bytes, 0, available));
    const auto length = end != nullptr ? (size_t)(end - bytes) : available;

    // The framework's decoder reads each character, looking past a broken multi-byte sequence
    // until a zero, so it gets a terminated copy. The text is rebuilt from the decoded
    // characters, so broken input becomes a name that writes back as valid UTF-8 and reads the
    // same the next time.
    std::vector<char> terminated (bytes, bytes + length);
    terminated.push_back (0);

    std::vector<juce::juce_wchar> characters;
    for (juce::CharPointer_UTF8 p (terminated.data()); !p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (c == 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            c = 0xfffd;
        characters.push_back (c);
    }
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

using FieldId = KVProcessorState::FieldId;
using Snapshot = KVParameterSnapshot;

// A stored value of a parameter's field as a load takes it: clamped to its row's range (a
// non-finite float becomes the fallback), or converted where the row says so.
double resolvedValue (const FieldId& id, double stored, double fallback)
{
    if (id.kind == FieldId::Kind::loopLengthSteps)
        return Snapshot::loopLengthSteps ((int)stored);
    if (Snapshot::isHeldOff (id.row))
        return 0.0;

    const auto& row = parameterRow (id.row);
    if (row.kind == KVParameterClass::Bool)
        return stored != 0.0 ? 1.0 : 0.0;
    if (row.kind == KVParameterClass::Float)
        return limitStored ((float)stored, row.minimum, row.maximum, (float)fallback);

    const auto value = limitStoredInt ((int)stored, (int)row.minimum, (int)row.maximum);
    switch (id.row)
    {
    case KVParam::lfoMode:
        return stored == 1.0 ? 1.0 : 0.0; // any other value is Free, as the setter has it
    case KVParam::patchSource:
        return Snapshot::withoutLfoSource (value);
    case KVParam::patchDestination:
        return Snapshot::withoutLfoDestination (value);
    default:
        return value;
    }
}

// A missing block either keeps the current values (blocks 0 to 7, and steps 5 to 8 of block 10)
// or sets fixed ones.
bool keepsCurrentWhenAbsent (int block, const FieldId& id)
{
    return block <= 7 || (block == 10 && (id.row == KVParam::seq1Step || id.row == KVParam::seq2Step));
}

// Every field's value in layout order, as a number (bools as 0 or 1).
struct ValueCollector
{
    std::vector<double> values;

    bool block (int) { return true; }

    template<typename T>
    void operator() (const T& value, const FieldId&)
    {
        values.push_back ((double)value);
    }
};

std::vector<double> valuesInLayoutOrder (const KVStateFields& fields)
{
    ValueCollector collector;
    KVProcessorState::visitLayout (fields, collector);
    return collector.values;
}

// Walks the fields of a copy of the current values, replacing each parameter's field with its
// stored value, resolved, or with the fixed value of its missing block.
struct FieldResolver
{
    KVStateFields& resolved;
    const std::vector<double>& stored;
    int blocksRead;
    int currentBlock = 0;
    size_t field = 0;

    bool block (int index)
    {
        currentBlock = index;
        return true;
    }

    template<typename T>
    void operator() (T& value, const FieldId& id)
    {
        const auto n = field++;
        if (id.kind == FieldId::Kind::storedOnly)
            return; // after the walk

        const bool present = currentBlock < blocksRead;
        const bool keepsCurrent = keepsCurrentWhenAbsent (currentBlock, id);
        if (!present && keepsCurrent)
            return;

        const auto absent = keepsCurrent ? (double)value : fixedValue (id);
        value = (T)resolvedValue (id, present ? stored[n] : absent, absent);
    }

    // The row's default; the pitch-envelope decays convert the legacy indices of block 0, which
    // older versions stored instead of seconds.
    double fixedValue (const FieldId& id) const
    {
        if (id.row == KVParam::vco1PitchEgDecay)
            return Snapshot::legacyPitchEgDecaySeconds (resolved.vco1Sub1Div);
        if (id.row == KVParam::vco2PitchEgDecay)
            return Snapshot::legacyPitchEgDecaySeconds (resolved.vco2Sub1Div);

        const auto value = parameterRow (id.row).defaultAt (id.index);
        return id.kind == FieldId::Kind::loopLengthSteps ? Snapshot::loopLengthFromChoiceIndex ((int)value) : value;
    }
};

// A pair whose maximum is not above its minimum loads as the rows' default range.
void repairRangePair (int& minimum, int& maximum, KVParam minimumRow, KVParam maximumRow)
{
    if (minimum < maximum)
        return;
    minimum = parameterDefault<int> (minimumRow);
    maximum = parameterDefault<int> (maximumRow);
}
} // namespace

void KVProcessorState::encode (const KVStateFields& fields, juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream out (destination, true);
    BlobWriter writer{out};
    visitLayout (fields, writer);
    jassert (out.getPosition() - writer.start == fixedBytes);

    out.write (fields.presetName.toRawUTF8(), fields.presetName.getNumBytesAsUTF8());
    out.writeByte (0);
}

int KVProcessorState::decode (const void* data, int sizeInBytes, KVStateFields& fields)
{
    if (data == nullptr || sizeInBytes <= 0)
        return 0;

    juce::MemoryInputStream in (data, (size_t)sizeInBytes, false);
    BlobReader reader{in};
    visitLayout (fields, reader);

    if (reader.blocksRead == numFixedBlocks)
    {
        const auto position = (size_t)in.getPosition();
        fields.presetName = readName (static_cast<const char*> (data) + position, (size_t)sizeInBytes - position);
    }

    return reader.blocksRead;
}

KVStateFields KVProcessorState::resolve (const KVStateFields& s, int blocksRead, const KVStateFields& current)
{
    if (blocksRead <= 0)
        return current;

    KVStateFields r = current;
    const auto present = [blocksRead] (int block) { return block < blocksRead; };

    const auto storedValues = valuesInLayoutOrder (s);
    FieldResolver resolver{r, storedValues, blocksRead};
    visitLayout (r, resolver);

    // The rules that span fields, in block order.
    if (present (3) && !present (7))
    {
        // Older versions offered Off, Chromatic, Major and two aliases of them, always rooted at C.
        const auto legacy = s.legacyScale;
        r.quantizeMode = legacy == 1 || legacy == 3 ? 1 : (legacy == 2 || legacy == 4 ? 2 : 0);
        r.scaleRoot = 0;
    }

    repairRangePair (r.seqNoteMin, r.seqNoteMax, KVParam::seqNoteMin, KVParam::seqNoteMax);
    repairRangePair (r.seqVelocityMin, r.seqVelocityMax, KVParam::seqVelocityMin, KVParam::seqVelocityMax);

    const KVStateFields empty;
    const auto& loops = present (25) ? s : empty;
    for (size_t k = 0; k < 8; ++k)
    {
        r.shLoopBuffer[k] = limitStored (loops.shLoopBuffer[k], -1.0f, 1.0f, 0.0f);
        r.sh2LoopBuffer[k] = limitStored (loops.sh2LoopBuffer[k], -1.0f, 1.0f, 0.0f);
    }

    r.presetName = blocksRead == numFixedBlocks ? s.presetName : juce::String();

    // The second sequencer always follows the first one's length and direction.
    r.seq2Length = r.seq1Length;
    r.seq2Direction = r.seq1Direction;
    r.legacyScale = r.quantizeMode;
    return r;
}
