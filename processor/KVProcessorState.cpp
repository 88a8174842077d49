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

int loopLengthSteps (int stored)
{
    return stored == 2 || stored == 3 || stored == 4 ? stored : 8;
}

int patchSourceFrom (int stored)
{
    const auto source = limitStoredInt (stored, 0, 18);
    return source >= 12 && source <= 15 ? 0 : source; // the LFO sources are held off
}

int patchDestinationFrom (int stored)
{
    const auto destination = limitStoredInt (stored, 0, 40);
    return destination >= 20 && destination <= 23 ? 0 : destination; // the LFO-rate destinations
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

    const KVStateFields fixed;
    KVStateFields r = current;
    const auto present = [blocksRead] (int block) { return block < blocksRead; };

    if (present (0))
    {
        r.vco1Wave = limitStoredInt (s.vco1Wave, 0, 2);
        r.vco1Main = limitStored (s.vco1Main, 0.0f, 1.0f, current.vco1Main);
        r.vco1Sub1Div = limitStoredInt (s.vco1Sub1Div, 1, 16);
        r.vco1Sub1Level = limitStored (s.vco1Sub1Level, 0.0f, 1.0f, current.vco1Sub1Level);
        r.vco1Sub2Div = limitStoredInt (s.vco1Sub2Div, 1, 16);
        r.vco1Sub2Level = limitStored (s.vco1Sub2Level, 0.0f, 1.0f, current.vco1Sub2Level);
        r.vco2Wave = limitStoredInt (s.vco2Wave, 0, 2);
        r.vco2Tune = limitStored (s.vco2Tune, -60.0f, 60.0f, current.vco2Tune);
        r.vco2Main = limitStored (s.vco2Main, 0.0f, 1.0f, current.vco2Main);
        r.vco2Sub1Div = limitStoredInt (s.vco2Sub1Div, 1, 16);
        r.vco2Sub1Level = limitStored (s.vco2Sub1Level, 0.0f, 1.0f, current.vco2Sub1Level);
        r.vco2Sub2Div = limitStoredInt (s.vco2Sub2Div, 0, 1);
        r.vco2Sub2Level = limitStored (s.vco2Sub2Level, 0.0f, 1.0f, current.vco2Sub2Level);
    }

    if (present (1))
    {
        r.filterCutoff = limitStored (s.filterCutoff, 20.0f, 18000.0f, current.filterCutoff);
        r.filterResonance = limitStored (s.filterResonance, 0.0f, 1.0f, current.filterResonance);
        r.filterDrive = limitStored (s.filterDrive, 0.5f, 4.0f, current.filterDrive);
    }

    if (present (2))
    {
        r.vcfEgAmount = limitStored (s.vcfEgAmount, -1.0f, 1.0f, current.vcfEgAmount);
        r.vcfAttack = limitStored (s.vcfAttack, 0.00005f, 5.0f, current.vcfAttack);
        r.vcfDecay = limitStored (s.vcfDecay, 0.001f, 8.0f, current.vcfDecay);
        r.vcaAttack = limitStored (s.vcaAttack, 0.00005f, 5.0f, current.vcaAttack);
        r.vcaDecay = limitStored (s.vcaDecay, 0.001f, 8.0f, current.vcaDecay);
    }

    if (present (3))
    {
        r.vco1Tune = limitStored (s.vco1Tune, -60.0f, 60.0f, current.vco1Tune);
        // Older versions offered Off, Chromatic, Major and two aliases of them, always rooted at C.
        const auto legacy = s.legacyScale;
        r.quantizeMode = legacy == 1 || legacy == 3 ? 1 : (legacy == 2 || legacy == 4 ? 2 : 0);
        r.scaleRoot = 0;
    }

    if (present (4))
    {
        r.manualPlay = s.manualPlay;
        r.manualTempo = limitStored (s.manualTempo, 20.0f, 3000.0f, current.manualTempo);
        r.seqOctaveRange = limitStoredInt (s.seqOctaveRange, 0, 2);
        for (size_t i = 0; i < 4; ++i)
        {
            r.seq1Step[i] = limitStored (s.seq1Step[i], -1.0f, 1.0f, current.seq1Step[i]);
            r.seq2Step[i] = limitStored (s.seq2Step[i], -1.0f, 1.0f, current.seq2Step[i]);
            r.rhythmDivision[i] = limitStoredInt (s.rhythmDivision[i], 1, 16);
            r.rhythmToSeq1[i] = s.rhythmToSeq1[i];
            r.rhythmToSeq2[i] = s.rhythmToSeq2[i];
        }
    }

    if (present (5))
        r.dawSync = s.dawSync;

    if (present (6))
    {
        r.seq1AssignOsc = s.seq1AssignOsc;
        r.seq1AssignSub1 = s.seq1AssignSub1;
        r.seq1AssignSub2 = s.seq1AssignSub2;
        r.seq2AssignOsc = s.seq2AssignOsc;
        r.seq2AssignSub1 = s.seq2AssignSub1;
        r.seq2AssignSub2 = s.seq2AssignSub2;
    }

    if (present (7))
    {
        r.scaleRoot = limitStoredInt (s.scaleRoot, 0, 11);
        r.quantizeMode = limitStoredInt (s.quantizeMode, 0, 7);
    }

    const auto& cables = present (8) ? s : fixed;
    for (size_t i = 0; i < 8; ++i)
    {
        r.patchSource[i] = patchSourceFrom (cables.patchSource[i]);
        r.patchDestination[i] = patchDestinationFrom (cables.patchDestination[i]);
        r.patchAmount[i] = limitStored (cables.patchAmount[i], -1.0f, 1.0f, fixed.patchAmount[i]);
    }

    r.masterVolume = present (9) ? limitStored (s.masterVolume, 0.0f, 1.0f, fixed.masterVolume) : fixed.masterVolume;

    if (present (10))
    {
        for (size_t i = 4; i < 8; ++i)
        {
            r.seq1Step[i] = limitStored (s.seq1Step[i], -1.0f, 1.0f, current.seq1Step[i]);
            r.seq2Step[i] = limitStored (s.seq2Step[i], -1.0f, 1.0f, current.seq2Step[i]);
        }
        r.seq1Length = limitStoredInt (s.seq1Length, 1, 8);
    }
    else
    {
        r.seq1Length = fixed.seq1Length;
    }

    const auto& rhythms = present (11) ? s : fixed;
    for (size_t i = 4; i < 8; ++i)
    {
        r.rhythmDivision[i] = limitStoredInt (rhythms.rhythmDivision[i], 1, 16);
        r.rhythmToSeq1[i] = rhythms.rhythmToSeq1[i];
        r.rhythmToSeq2[i] = rhythms.rhythmToSeq2[i];
    }

    r.seq1Direction = present (12) ? limitStoredInt (s.seq1Direction, 0, 3) : fixed.seq1Direction;

    const auto& warmth = present (13) ? s : fixed;
    r.warmth = limitStored (warmth.warmth, 0.0f, 1.0f, fixed.warmth);
    r.warmthCharacter = limitStoredInt (warmth.warmthCharacter, 0, 2);

    r.tubeGain = present (14) ? limitStored (s.tubeGain, 0.0f, 1.0f, fixed.tubeGain) : fixed.tubeGain;

    const auto& notes = present (15) ? s : fixed;
    r.seqNoteMin = limitStoredInt (notes.seqNoteMin, -60, 59);
    r.seqNoteMax = limitStoredInt (notes.seqNoteMax, -59, 60);
    if (r.seqNoteMin >= r.seqNoteMax)
    {
        r.seqNoteMin = fixed.seqNoteMin;
        r.seqNoteMax = fixed.seqNoteMax;
    }

    // Before the decays were stored in seconds they were 16-position indices.
    const auto legacyDecay1 = KVParameterSnapshot::legacyPitchEgDecaySeconds (r.vco1Sub1Div);
    const auto legacyDecay2 = KVParameterSnapshot::legacyPitchEgDecaySeconds (r.vco2Sub1Div);
    r.vco1PitchEgDecay = limitStored (present (16) ? s.vco1PitchEgDecay : legacyDecay1, 0.005f, 2.0f, legacyDecay1);
    r.vco2PitchEgDecay = limitStored (present (16) ? s.vco2PitchEgDecay : legacyDecay2, 0.005f, 2.0f, legacyDecay2);

    const auto& velocities = present (17) ? s : fixed;
    r.seqVelocityMin = limitStoredInt (velocities.seqVelocityMin, 1, 126);
    r.seqVelocityMax = limitStoredInt (velocities.seqVelocityMax, 2, 127);
    if (r.seqVelocityMin >= r.seqVelocityMax)
    {
        r.seqVelocityMin = fixed.seqVelocityMin;
        r.seqVelocityMax = fixed.seqVelocityMax;
    }

    r.seqPitchMod = present (18) ? limitStoredInt (s.seqPitchMod, 0, 2) : fixed.seqPitchMod;

    const auto& steps = present (19) ? s : fixed;
    for (size_t i = 0; i < 8; ++i)
    {
        r.seqProbability[i] = limitStoredInt (steps.seqProbability[i], 0, 100);
        r.seqRatchet[i] = limitStoredInt (steps.seqRatchet[i], 1, 4);
        r.seqSlide[i] = steps.seqSlide[i];
    }

    const auto& lfos = present (20) ? s : fixed;
    for (size_t i = 0; i < 4; ++i)
    {
        r.lfoRate[i] = limitStored (lfos.lfoRate[i], 0.0f, 1.0f, fixed.lfoRate[i]);
        r.lfoSync[i] = lfos.lfoSync[i];
        r.lfoWave[i] = limitStoredInt (lfos.lfoWave[i], 0, 3);
    }
    r.lfoMode = lfos.lfoMode == 1 ? 1 : 0;

    const auto& sampleHold1 = present (21) ? s : fixed;
    r.shRate = limitStored (sampleHold1.shRate, 0.0f, 1.0f, fixed.shRate);
    r.shSync = sampleHold1.shSync;
    r.shSlew = limitStored (sampleHold1.shSlew, 0.0f, 1.0f, fixed.shSlew);

    const auto& amp = present (22) ? s : fixed;
    r.vcaLpgBlend = limitStored (amp.vcaLpgBlend, 0.0f, 1.0f, fixed.vcaLpgBlend);
    r.lpgMaterial = limitStoredInt (amp.lpgMaterial, 0, 2);

    // Repeat, burst and echo are stored but held off whatever the data says.
    const auto& triggers = present (23) ? s : fixed;
    r.trigRepeat = false;
    r.trigRepeatRate = limitStoredInt (triggers.trigRepeatRate, 0, 3);
    r.trigBurst = false;
    r.trigBurstCount = limitStoredInt (triggers.trigBurstCount, 2, 8);
    r.trigBurstRate = limitStoredInt (triggers.trigBurstRate, 0, 3);
    r.trigFlam = triggers.trigFlam;
    r.trigFlamTime = limitStored (triggers.trigFlamTime, 3.0f, 80.0f, fixed.trigFlamTime);
    r.trigFlamLevel = limitStored (triggers.trigFlamLevel, 0.1f, 1.0f, fixed.trigFlamLevel);
    r.trigEcho = false;
    r.trigEchoTime = limitStoredInt (triggers.trigEchoTime, 0, 4);
    r.trigEchoFeedback = limitStored (triggers.trigEchoFeedback, 0.0f, 0.9f, fixed.trigEchoFeedback);

    const auto& sampleHold2 = present (24) ? s : fixed;
    r.sh2Rate = limitStored (sampleHold2.sh2Rate, 0.0f, 1.0f, fixed.sh2Rate);
    r.sh2Sync = sampleHold2.sh2Sync;
    r.sh2Slew = limitStored (sampleHold2.sh2Slew, 0.0f, 1.0f, fixed.sh2Slew);

    const auto& loops = present (25) ? s : fixed;
    r.shLoop = loops.shLoop;
    r.sh2Loop = loops.sh2Loop;
    for (size_t k = 0; k < 8; ++k)
    {
        r.shLoopBuffer[k] = limitStored (loops.shLoopBuffer[k], -1.0f, 1.0f, 0.0f);
        r.sh2LoopBuffer[k] = limitStored (loops.sh2LoopBuffer[k], -1.0f, 1.0f, 0.0f);
    }

    const auto& loopLengths = present (26) ? s : fixed;
    r.shLoopLength = loopLengthSteps (loopLengths.shLoopLength);
    r.sh2LoopLength = loopLengthSteps (loopLengths.sh2LoopLength);

    r.presetName = blocksRead == numFixedBlocks ? s.presetName : juce::String();

    // The second sequencer always follows the first one's length and direction.
    r.seq2Length = r.seq1Length;
    r.seq2Direction = r.seq1Direction;
    r.legacyScale = r.quantizeMode;
    return r;
}
