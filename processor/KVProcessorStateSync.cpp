// The processor side of the state blob: the blob's fields taken from the snapshot, the loop
// buffers and the preset name, and a load handed to the parameters, the snapshot and the requests.

#include "processor/KVParameterLinks.h"
#include "processor/KVProcessorState.h"
#include "processor/KVQuorbelAudioProcessor.h"

juce::String KVStateFieldId::toString() const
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
    return processor.getSnapshot().sampleHold[source].loopBuffer;
}

namespace
{
using Snapshot = KVParameterSnapshot;
using FieldId = KVProcessorState::FieldId;

// A parameter's field as the plain value its parameter holds, and back: the blob keeps the loop
// lengths in steps, their parameters and links a choice index.
double plainValueOf (double fieldValue, const FieldId& id)
{
    return id.kind == FieldId::Kind::loopLengthSteps ? Snapshot::loopLengthToChoiceIndex ((int)fieldValue) : fieldValue;
}

double fieldValueOf (double plainValue, const FieldId& id)
{
    return id.kind == FieldId::Kind::loopLengthSteps ? Snapshot::loopLengthFromChoiceIndex ((int)plainValue)
                                                     : plainValue;
}

// Every parameter's field from its snapshot member, as the push reads it.
struct SnapshotReader
{
    const Snapshot& snapshot;

    bool block (int) { return true; }

    template<typename T>
    void operator() (T& value, const FieldId& id)
    {
        if (id.kind == FieldId::Kind::storedOnly)
            return;

        // The switched-off effects are written as off, whatever their members hold.
        const auto plain = Snapshot::isHeldOff (id.row) ? 0.0f : parameterLink (id.row).plainValue (snapshot, id.index);
        value = (T)fieldValueOf (plain, id);
    }
};
} // namespace

KVStateFields KVProcessorState::capture (KVQuorbelAudioProcessor& p)
{
    KVStateFields f;
    SnapshotReader reader{p.getSnapshot()};
    visitLayout (f, reader);

    // The values without a parameter of their own.
    f.legacyScale = f.quantizeMode;
    for (int i = 0; i < 8; ++i)
    {
        const auto n = (size_t)i;
        f.shLoopBuffer[n] = loopBuffer (p, 0)[n].load();
        f.sh2LoopBuffer[n] = loopBuffer (p, 1)[n].load();
    }
    f.presetName = p.getCurrentPresetName();
    return f;
}

namespace
{
// Sets every parameter to its loaded value without telling the host, as the push does.
struct ParameterPusher
{
    KVQuorbelAudioProcessor& processor;

    bool block (int) { return true; }

    template<typename T>
    void operator() (const T& value, const FieldId& id)
    {
        if (id.kind == FieldId::Kind::storedOnly)
            return;

        auto* parameter = processor.parameterFor (id.parameter());
        jassert (parameter != nullptr);
        if (parameter != nullptr)
            parameter->setValue (normalisedValueFor (*parameter, (float)plainValueOf ((double)value, id)));
    }
};

// Every parameter's field into its snapshot member through the row's store, as the pull stores
// what a parameter holds. The load's closing engine reset and sequencer restart stand for the
// ones a row's store asks for only on a change (DAW sync's forgotten host position, say).
struct SnapshotWriter
{
    Snapshot& snapshot;

    bool block (int) { return true; }

    template<typename T>
    void operator() (const T& value, const FieldId& id)
    {
        if (id.kind != FieldId::Kind::storedOnly)
            parameterLink (id.row).store (snapshot, id.index, plainValueOf ((double)value, id));
    }
};

void storeIntoSnapshot (KVQuorbelAudioProcessor& p, const KVStateFields& f)
{
    SnapshotWriter writer{p.getSnapshot()};
    KVProcessorState::visitLayout (f, writer);

    // Switching a loop on raises a capture, which would overwrite the restored loop; the
    // replacement drops it, and waits out one the audio thread has already taken.
    p.getSnapshot().sampleHold[0].replaceLoop (f.shLoopBuffer);
    p.getSnapshot().sampleHold[1].replaceLoop (f.sh2LoopBuffer);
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

    storeIntoSnapshot (processor, loaded);
    processor.setCurrentPresetName (loaded.presetName);

    for (auto& source : processor.getSnapshot().sampleHold)
        source.restartRequest.exchange (false);
    processor.getSnapshot().sequencerRestartRequest.exchange (true);
    processor.getSnapshot().engineResetRequest.exchange (true);
}
