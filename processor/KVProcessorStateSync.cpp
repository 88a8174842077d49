// The processor side of the state blob: the blob's fields taken from the snapshot, the loop
// buffers and the preset name, and a load handed to the parameters, the snapshot and the requests.

#include "processor/KVParameterLinks.h"
#include "processor/KVProcessorState.h"
#include "processor/KVQuorbelAudioProcessor.h"

juce::String KVProcessorState::FieldId::toString() const
{
    if (kind != Kind::storedOnly)
        return KVQuorbelAudioProcessor::parameterId (parameter());

    juce::String name (storedName);
    if (index >= 0)
        name << index;
    return name;
}

KVProcessorState::LoopBuffer& KVProcessorState::loopBuffer (KVQuorbelAudioProcessor& processor, int source)
{
    return source == 0 ? processor.sampleHold1.loopBuffer : processor.sampleHold2.loopBuffer;
}

KVStateFields KVProcessorState::capture (KVQuorbelAudioProcessor& p)
{
    KVStateFields f;
    f.vco1Wave = p.getVco1Wave();
    f.vco1Main = p.getVco1Main();
    f.vco1Sub1Div = p.getVco1Sub1Div();
    f.vco1Sub1Level = p.getVco1Sub1Level();
    f.vco1Sub2Div = p.getVco1Sub2Div();
    f.vco1Sub2Level = p.getVco1Sub2Level();
    f.vco2Wave = p.getVco2Wave();
    f.vco2Tune = p.getVco2Tune();
    f.vco2Main = p.getVco2Main();
    f.vco2Sub1Div = p.getVco2Sub1Div();
    f.vco2Sub1Level = p.getVco2Sub1Level();
    f.vco2Sub2Div = p.getVco2Sub2Div();
    f.vco2Sub2Level = p.getVco2Sub2Level();
    f.filterCutoff = p.getFilterCutoff();
    f.filterResonance = p.getFilterResonance();
    f.filterDrive = p.getFilterDrive();
    f.vcfEgAmount = p.getVcfEgAmount();
    f.vcfAttack = p.getVcfAttack();
    f.vcfDecay = p.getVcfDecay();
    f.vcaAttack = p.getVcaAttack();
    f.vcaDecay = p.getVcaDecay();
    f.vco1Tune = p.getVco1Tune();
    f.manualPlay = p.getManualPlay();
    f.manualTempo = p.getManualTempo();
    f.seqOctaveRange = p.getSeqOctaveRange();
    for (int i = 0; i < 8; ++i)
    {
        const auto n = (size_t)i;
        f.seq1Step[n] = p.getSeq1Step (i);
        f.seq2Step[n] = p.getSeq2Step (i);
        f.rhythmDivision[n] = p.getRhythmDivision (i);
        f.rhythmToSeq1[n] = p.getRhythmToSeq1 (i);
        f.rhythmToSeq2[n] = p.getRhythmToSeq2 (i);
        f.patchSource[n] = p.getPatchSource (i);
        f.patchDestination[n] = p.getPatchDestination (i);
        f.patchAmount[n] = p.getPatchAmount (i);
        f.seqProbability[n] = p.getSeqProbability (i);
        f.seqRatchet[n] = p.getSeqRatchet (i);
        f.seqSlide[n] = p.getSeqSlide (i);
        f.shLoopBuffer[n] = loopBuffer (p, 0)[n].load();
        f.sh2LoopBuffer[n] = loopBuffer (p, 1)[n].load();
    }
    f.dawSync = p.getDawSync();
    f.seq1AssignOsc = p.getSeq1AssignOsc();
    f.seq1AssignSub1 = p.getSeq1AssignSub1();
    f.seq1AssignSub2 = p.getSeq1AssignSub2();
    f.seq2AssignOsc = p.getSeq2AssignOsc();
    f.seq2AssignSub1 = p.getSeq2AssignSub1();
    f.seq2AssignSub2 = p.getSeq2AssignSub2();
    f.scaleRoot = p.getScaleRoot();
    f.quantizeMode = p.getQuantizeMode();
    f.legacyScale = f.quantizeMode;
    f.masterVolume = p.getMasterVolume();
    f.seq1Length = p.getSeq1Length();
    f.seq2Length = p.getSeq2Length();
    f.seq1Direction = p.getSeq1Direction();
    f.seq2Direction = p.getSeq2Direction();
    f.warmth = p.getWarmth();
    f.warmthCharacter = p.getWarmthCharacter();
    f.tubeGain = p.getTubeGain();
    f.seqNoteMin = p.getSeqNoteMin();
    f.seqNoteMax = p.getSeqNoteMax();
    f.vco1PitchEgDecay = p.getVco1PitchEgDecay();
    f.vco2PitchEgDecay = p.getVco2PitchEgDecay();
    f.seqVelocityMin = p.getSeqVelocityMin();
    f.seqVelocityMax = p.getSeqVelocityMax();
    f.seqPitchMod = p.getSeqPitchMod();
    for (int i = 0; i < 4; ++i)
    {
        f.lfoRate[(size_t)i] = p.getLfoRate (i);
        f.lfoSync[(size_t)i] = p.getLfoSync (i);
        f.lfoWave[(size_t)i] = p.getLfoWave (i);
    }
    f.lfoMode = p.getLfoMode() ? 1 : 0;
    f.shRate = p.getShRate();
    f.shSync = p.getShSync();
    f.shSlew = p.getShSlew();
    f.vcaLpgBlend = p.getVcaLpgBlend();
    f.lpgMaterial = p.getLpgMaterial();
    f.trigRepeat = false;
    f.trigRepeatRate = p.getTrigRepeatRate();
    f.trigBurst = false;
    f.trigBurstCount = p.getTrigBurstCount();
    f.trigBurstRate = p.getTrigBurstRate();
    f.trigFlam = p.getTrigFlam();
    f.trigFlamTime = p.getTrigFlamTime();
    f.trigFlamLevel = p.getTrigFlamLevel();
    f.trigEcho = false;
    f.trigEchoTime = p.getTrigEchoTime();
    f.trigEchoFeedback = p.getTrigEchoFeedback();
    f.sh2Rate = p.getSh2Rate();
    f.sh2Sync = p.getSh2Sync();
    f.sh2Slew = p.getSh2Slew();
    f.shLoop = p.getShLoop();
    f.sh2Loop = p.getSh2Loop();
    f.shLoopLength = p.getShLoopLength();
    f.sh2LoopLength = p.getSh2LoopLength();
    f.presetName = p.getCurrentPresetName();
    return f;
}

namespace
{
using Snapshot = KVParameterSnapshot;

void clearSampleHoldRequest (KVQuorbelAudioProcessor& processor, int source, bool capture)
{
    auto& link = processor.sampleHoldLink[source];
    if (auto* flag = capture ? link.captureRequest : link.restartRequest)
        flag->exchange (false);
}

// Sets every parameter to its loaded value without telling the host, as the push does.
struct ParameterPusher
{
    KVQuorbelAudioProcessor& processor;

    bool block (int) { return true; }

    template<typename T>
    void operator() (const T& value, const KVProcessorState::FieldId& id)
    {
        using Kind = KVProcessorState::FieldId::Kind;
        if (id.kind == Kind::storedOnly)
            return;

        auto plain = (float)value;
        if (id.kind == Kind::loopLengthSteps)
            plain = (float)Snapshot::loopLengthToChoiceIndex ((int)value);

        auto* parameter = processor.parameterFor (id.parameter());
        jassert (parameter != nullptr);
        if (parameter != nullptr)
            parameter->setValue (normalisedValueFor (*parameter, plain));
    }
};

void storeIntoSnapshot (KVQuorbelAudioProcessor& p, const KVStateFields& f, int blocksRead,
                        std::array<KVProcessorState::LoopBuffer*, 2> loopBuffers)
{
    const auto present = [blocksRead] (int block) { return block < blocksRead; };

    p.setVco1Wave (f.vco1Wave);
    p.setVco1Main (f.vco1Main);
    p.setVco1Sub1Div (f.vco1Sub1Div);
    p.setVco1Sub1Level (f.vco1Sub1Level);
    p.setVco1Sub2Div (f.vco1Sub2Div);
    p.setVco1Sub2Level (f.vco1Sub2Level);
    p.setVco2Wave (f.vco2Wave);
    p.setVco2Tune (f.vco2Tune);
    p.setVco2Main (f.vco2Main);
    p.setVco2Sub1Div (f.vco2Sub1Div);
    p.setVco2Sub1Level (f.vco2Sub1Level);
    p.setVco2Sub2Div (f.vco2Sub2Div);
    p.setVco2Sub2Level (f.vco2Sub2Level);

    p.setFilterCutoff (f.filterCutoff);
    p.setFilterResonance (f.filterResonance);
    p.setFilterDrive (f.filterDrive);
    p.setVcfEgAmount (f.vcfEgAmount);
    p.setVcfAttack (f.vcfAttack);
    p.setVcfDecay (f.vcfDecay);
    p.setVcaAttack (f.vcaAttack);
    p.setVcaDecay (f.vcaDecay);
    p.setVco1Tune (f.vco1Tune);

    p.setManualPlay (f.manualPlay);
    p.setManualTempo (f.manualTempo);
    p.setSeqOctaveRange (f.seqOctaveRange);
    for (int i = 0; i < 8; ++i)
    {
        const auto n = (size_t)i;
        p.setSeq1Step (i, f.seq1Step[n]);
        p.setSeq2Step (i, f.seq2Step[n]);
        p.setRhythmDivision (i, f.rhythmDivision[n]);
        p.setRhythmToSeq1 (i, f.rhythmToSeq1[n]);
        p.setRhythmToSeq2 (i, f.rhythmToSeq2[n]);
    }
    if (present (4))
        p.sequencerRestartRequest.exchange (true);

    if (present (5))
        p.setDawSync (f.dawSync);

    p.setSeq1AssignOsc (f.seq1AssignOsc);
    p.setSeq1AssignSub1 (f.seq1AssignSub1);
    p.setSeq1AssignSub2 (f.seq1AssignSub2);
    p.setSeq2AssignOsc (f.seq2AssignOsc);
    p.setSeq2AssignSub1 (f.seq2AssignSub1);
    p.setSeq2AssignSub2 (f.seq2AssignSub2);
    if (present (6))
        p.sequencerRestartRequest.exchange (true);

    p.setScaleRoot (f.scaleRoot);
    p.setQuantizeMode (f.quantizeMode);

    for (int i = 0; i < 8; ++i)
    {
        p.setPatchSource (i, f.patchSource[(size_t)i]);
        p.setPatchDestination (i, f.patchDestination[(size_t)i]);
        p.setPatchAmount (i, f.patchAmount[(size_t)i]);
    }
    p.setMasterVolume (f.masterVolume);
    p.setSeq1Length (f.seq1Length);
    p.setSeq2Length (f.seq2Length);
    p.setSeq1Direction (f.seq1Direction);
    p.setSeq2Direction (f.seq2Direction);
    p.setWarmth (f.warmth);
    p.setWarmthCharacter (f.warmthCharacter);
    p.setTubeGain (f.tubeGain);

    // The range pairs have no setters: the values are already repaired.
    p.seqNoteMin.exchange (f.seqNoteMin);
    p.seqNoteMax.exchange (f.seqNoteMax);
    p.setVco1PitchEgDecay (f.vco1PitchEgDecay);
    p.setVco2PitchEgDecay (f.vco2PitchEgDecay);
    p.seqVelocityMin.exchange (f.seqVelocityMin);
    p.seqVelocityMax.exchange (f.seqVelocityMax);
    p.setSeqPitchMod (f.seqPitchMod);

    for (int i = 0; i < 8; ++i)
    {
        p.setSeqProbability (i, f.seqProbability[(size_t)i]);
        p.setSeqRatchet (i, f.seqRatchet[(size_t)i]);
        p.setSeqSlide (i, f.seqSlide[(size_t)i]);
    }
    for (int i = 0; i < 4; ++i)
    {
        p.setLfoRate (i, f.lfoRate[(size_t)i]);
        p.setLfoSync (i, f.lfoSync[(size_t)i]);
        p.setLfoWave (i, f.lfoWave[(size_t)i]);
    }
    p.setLfoMode (f.lfoMode);
    p.setShRate (f.shRate);
    p.setShSync (f.shSync);
    p.setShSlew (f.shSlew);
    p.setVcaLpgBlend (f.vcaLpgBlend);
    p.setLpgMaterial (f.lpgMaterial);

    p.setTrigRepeat (false);
    p.setTrigRepeatRate (f.trigRepeatRate);
    p.setTrigBurst (false);
    p.setTrigBurstCount (f.trigBurstCount);
    p.setTrigBurstRate (f.trigBurstRate);
    p.setTrigFlam (f.trigFlam);
    p.setTrigFlamTime (f.trigFlamTime);
    p.setTrigFlamLevel (f.trigFlamLevel);
    p.setTrigEcho (false);
    p.setTrigEchoTime (f.trigEchoTime);
    p.setTrigEchoFeedback (f.trigEchoFeedback);
    p.setSh2Rate (f.sh2Rate);
    p.setSh2Sync (f.sh2Sync);
    p.setSh2Slew (f.sh2Slew);

    // A pending capture would overwrite the restored loops. Switching a loop on raises one, so
    // the requests are cleared before the buffers are written (a capture the audio thread takes
    // until then is overwritten by them) and once more after.
    p.setShLoop (f.shLoop);
    p.setSh2Loop (f.sh2Loop);
    for (int source = 0; source < 2; ++source)
        clearSampleHoldRequest (p, source, true);
    for (size_t k = 0; k < 8; ++k)
    {
        (*loopBuffers[0])[k].store (f.shLoopBuffer[k]);
        (*loopBuffers[1])[k].store (f.sh2LoopBuffer[k]);
    }
    for (int source = 0; source < 2; ++source)
        clearSampleHoldRequest (p, source, true);

    p.setShLoopLength (f.shLoopLength);
    p.setSh2LoopLength (f.sh2LoopLength);
}
} // namespace

void KVProcessorState::write (KVQuorbelAudioProcessor& processor, juce::MemoryBlock& destination)
{
    processor.pullParameterSnapshot();
    encode (capture (processor), destination);
}

void KVProcessorState::read (KVQuorbelAudioProcessor& processor, const void* data, int sizeInBytes)
{
    KVStateFields stored;
    const auto blocksRead = decode (data, sizeInBytes, stored);
    if (blocksRead == 0)
        return; // empty, or shorter than the first block: not a state

    const auto loaded = resolve (stored, blocksRead, capture (processor));

    // The parameters take the loaded values before the snapshot does. The audio thread's pull
    // copies parameters into the snapshot at every block start; were the snapshot written first,
    // a pull in between would copy the old parameter values back, and the push would then make
    // them permanent. This way any pull sees either a value this load is about to store over, or
    // the loaded value itself.
    ParameterPusher pusher{processor};
    visitLayout (loaded, pusher);

    storeIntoSnapshot (processor, loaded, blocksRead, {&loopBuffer (processor, 0), &loopBuffer (processor, 1)});
    processor.setCurrentPresetName (loaded.presetName);

    clearSampleHoldRequest (processor, 0, false);
    clearSampleHoldRequest (processor, 1, false);
    processor.sequencerRestartRequest.exchange (true);
    processor.engineResetRequest.exchange (true);
}
