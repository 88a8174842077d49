// The init patch: a plain starting point (two triangle VCOs at half level, an open filter
// without resonance or envelope, flat pitch steps at velocity 100, no cables, DAW sync on).
// Every value reaches the host as a gestured edit; only the editor's RESET ALL applies it,
// a new processor starts from the parameter defaults instead.

#include "processor/KVParameterOrders.h"
#include "processor/KVQuorbelAudioProcessor.h"

namespace
{
using P = KVParam;

// The SEQ2 step value that plays at velocity 100; the parameter's grid stores it as 0.57.
constexpr float velocity100Step = 4.0f / 7.0f;

// The INIT values in the order the host receives them. DAW sync comes last, so a sequencer
// restart that a change of it asks for sees every other new value; a parameter this list does not
// name is set to its default, in host order, just before it.
// clang-format off
constexpr KVParameterValue namedInitValues[] = {
    {{P::scaleRoot}, 0}, {{P::quantizeMode}, 0},

    {{P::vco1Wave}, 0}, {{P::vco1Tune}, 0}, {{P::vco1Main}, 0.5f}, {{P::vco1Sub1Div}, 2},
    {{P::vco1PitchEgDecay}, 0.03f}, {{P::vco1PitchEgAmount}, 0.72f}, {{P::vco1Sub2Div}, 3}, {{P::noiseLevel}, 0},

    {{P::vco2Wave}, 0}, {{P::vco2Tune}, 0}, {{P::vco2Main}, 0.5f}, {{P::vco2Sub1Div}, 2},
    {{P::vco2PitchEgDecay}, 0.03f}, {{P::vco2PitchEgAmount}, 0.42f}, {{P::hardSync}, 0}, {{P::fmAmount}, 0},

    {{P::filterCutoff}, 7000}, {{P::filterResonance}, 0}, {{P::filterDrive}, 1},
    {{P::warmth}, 0}, {{P::warmthCharacter}, 0}, {{P::tubeGain}, 0},

    {{P::vcfEgAmount}, 0}, {{P::vcfAttack}, 0.0005f}, {{P::vcfDecay}, 0.18f},
    {{P::vcaAttack}, 0.0005f}, {{P::vcaDecay}, 0.24f},
    {{P::vcaLpgBlend}, 0}, {{P::lpgMaterial}, 1}, {{P::masterVolume}, 1},

    {{P::manualPlay}, 0}, {{P::manualTempo}, 120}, {{P::seqOctaveRange}, 0},
    {{P::seqNoteMin}, -12}, {{P::seqNoteMax}, 12}, {{P::seqVelocityMin}, 1}, {{P::seqVelocityMax}, 127},
    {{P::seqPitchMod}, 0},

    {{P::seqProbability, 0}, 100}, {{P::seqRatchet, 0}, 1}, {{P::seqSlide, 0}, 0},
    {{P::seqProbability, 1}, 100}, {{P::seqRatchet, 1}, 1}, {{P::seqSlide, 1}, 0},
    {{P::seqProbability, 2}, 100}, {{P::seqRatchet, 2}, 1}, {{P::seqSlide, 2}, 0},
    {{P::seqProbability, 3}, 100}, {{P::seqRatchet, 3}, 1}, {{P::seqSlide, 3}, 0},
    {{P::seqProbability, 4}, 100}, {{P::seqRatchet, 4}, 1}, {{P::seqSlide, 4}, 0},
    {{P::seqProbability, 5}, 100}, {{P::seqRatchet, 5}, 1}, {{P::seqSlide, 5}, 0},
    {{P::seqProbability, 6}, 100}, {{P::seqRatchet, 6}, 1}, {{P::seqSlide, 6}, 0},
    {{P::seqProbability, 7}, 100}, {{P::seqRatchet, 7}, 1}, {{P::seqSlide, 7}, 0},

    {{P::seq1Step, 0}, 0}, {{P::seq2Step, 0}, velocity100Step},
    {{P::seq1Step, 1}, 0}, {{P::seq2Step, 1}, velocity100Step},
    {{P::seq1Step, 2}, 0}, {{P::seq2Step, 2}, velocity100Step},
    {{P::seq1Step, 3}, 0}, {{P::seq2Step, 3}, velocity100Step},
    {{P::seq1Step, 4}, 0}, {{P::seq2Step, 4}, velocity100Step},
    {{P::seq1Step, 5}, 0}, {{P::seq2Step, 5}, velocity100Step},
    {{P::seq1Step, 6}, 0}, {{P::seq2Step, 6}, velocity100Step},
    {{P::seq1Step, 7}, 0}, {{P::seq2Step, 7}, velocity100Step},

    {{P::seq1Length}, 8}, {{P::seq2Length}, 8}, {{P::seq1Direction}, 0}, {{P::seq2Direction}, 0},

    {{P::seq1AssignOsc}, 1}, {{P::seq1AssignSub1}, 0}, {{P::seq1AssignSub2}, 0},
    {{P::seq2AssignOsc}, 1}, {{P::seq2AssignSub1}, 0}, {{P::seq2AssignSub2}, 0},

    {{P::rhythmDivision, 0}, 1},  {{P::rhythmToSeq1, 0}, 1}, {{P::rhythmToSeq2, 0}, 1},
    {{P::rhythmDivision, 1}, 2},  {{P::rhythmToSeq1, 1}, 0}, {{P::rhythmToSeq2, 1}, 0},
    {{P::rhythmDivision, 2}, 3},  {{P::rhythmToSeq1, 2}, 0}, {{P::rhythmToSeq2, 2}, 0},
    {{P::rhythmDivision, 3}, 5},  {{P::rhythmToSeq1, 3}, 0}, {{P::rhythmToSeq2, 3}, 0},
    {{P::rhythmDivision, 4}, 5},  {{P::rhythmToSeq1, 4}, 0}, {{P::rhythmToSeq2, 4}, 0},
    {{P::rhythmDivision, 5}, 7},  {{P::rhythmToSeq1, 5}, 0}, {{P::rhythmToSeq2, 5}, 0},
    {{P::rhythmDivision, 6}, 8},  {{P::rhythmToSeq1, 6}, 0}, {{P::rhythmToSeq2, 6}, 0},
    {{P::rhythmDivision, 7}, 11}, {{P::rhythmToSeq1, 7}, 0}, {{P::rhythmToSeq2, 7}, 0},

    {{P::lfoRate, 0}, 0.56f}, {{P::lfoSync, 0}, 0}, {{P::lfoWave, 0}, 0},
    {{P::lfoRate, 1}, 0.3f},  {{P::lfoSync, 1}, 0}, {{P::lfoWave, 1}, 0},
    {{P::lfoRate, 2}, 0.42f}, {{P::lfoSync, 2}, 0}, {{P::lfoWave, 2}, 0},
    {{P::lfoRate, 3}, 0.68f}, {{P::lfoSync, 3}, 0}, {{P::lfoWave, 3}, 0},
    {{P::lfoMode}, 0},

    {{P::shRate}, 0.48f}, {{P::shSync}, 1}, {{P::shSlew}, 0.08f}, {{P::shLoop}, 0}, {{P::shLoopLength}, 0},
    {{P::sh2Rate}, 0.64f}, {{P::sh2Sync}, 1}, {{P::sh2Slew}, 0.18f}, {{P::sh2Loop}, 0}, {{P::sh2LoopLength}, 0},

    {{P::trigRepeat}, 0}, {{P::trigRepeatRate}, 1},
    {{P::trigBurst}, 0}, {{P::trigBurstCount}, 3}, {{P::trigBurstRate}, 2},
    {{P::trigFlam}, 0}, {{P::trigFlamTime}, 18}, {{P::trigFlamLevel}, 0.7f},
    {{P::trigEcho}, 0}, {{P::trigEchoTime}, 0}, {{P::trigEchoFeedback}, 0.45f},

    {{P::patchSource, 0}, 0}, {{P::patchDestination, 0}, 0}, {{P::patchAmount, 0}, 0},
    {{P::patchSource, 1}, 0}, {{P::patchDestination, 1}, 0}, {{P::patchAmount, 1}, 0},
    {{P::patchSource, 2}, 0}, {{P::patchDestination, 2}, 0}, {{P::patchAmount, 2}, 0},
    {{P::patchSource, 3}, 0}, {{P::patchDestination, 3}, 0}, {{P::patchAmount, 3}, 0},
    {{P::patchSource, 4}, 0}, {{P::patchDestination, 4}, 0}, {{P::patchAmount, 4}, 0},
    {{P::patchSource, 5}, 0}, {{P::patchDestination, 5}, 0}, {{P::patchAmount, 5}, 0},
    {{P::patchSource, 6}, 0}, {{P::patchDestination, 6}, 0}, {{P::patchAmount, 6}, 0},
    {{P::patchSource, 7}, 0}, {{P::patchDestination, 7}, 0}, {{P::patchAmount, 7}, 0},

    {{P::dawSync}, 1},
};
// clang-format on

constexpr KVParameterRef setLast{P::dawSync, 0};

static_assert (sameParameter (std::end (namedInitValues)[-1].parameter, setLast), "DAW sync is set last");

template<std::size_t N>
constexpr std::array<KVParameterRef, N> parametersOf (const KVParameterValue* values)
{
    std::array<KVParameterRef, N> refs{};
    for (std::size_t i = 0; i < N; ++i)
        refs[i] = values[i].parameter;
    return refs;
}

constexpr auto namedInitParameters = parametersOf<std::size (namedInitValues)> (namedInitValues);

constexpr bool isUnnamed (KVParameterRef ref)
{
    return !orderNames (namedInitParameters, ref);
}

constexpr auto unnamedInHostOrder =
    KVParameterOrders::hostOrderWhere<KVParameterOrders::countInHostOrderWhere (isUnnamed)> (isUnnamed);

constexpr std::size_t initPatchSize = std::size (namedInitValues) + unnamedInHostOrder.size();

constexpr auto initValues = []
{
    std::array<KVParameterValue, initPatchSize> values{};
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < std::size (namedInitValues); ++i)
        values[n++] = namedInitValues[i];
    for (const auto& ref : unnamedInHostOrder)
        values[n++] = {ref, parameterRow (ref).defaultAt (ref.index)};
    values[n] = std::end (namedInitValues)[-1];
    return values;
}();

constexpr const KVParameterValue* initPatch = initValues.data();

static_assert (coversEveryParameterOnce (parametersOf<initPatchSize> (initPatch)), "INIT sets every parameter once");

// Where the list goes on after a parameter's value.
constexpr std::size_t positionAfter (KVParam row)
{
    for (std::size_t i = 0; i < initPatchSize; ++i)
        if (initPatch[i].parameter.row == row)
            return i + 1;
    return initPatchSize;
}
} // namespace

float KVQuorbelAudioProcessor::initPatchValueOf (KVParameterRef parameter)
{
    for (const auto& value : initValues)
        if (sameParameter (value.parameter, parameter))
            return value.value;
    jassertfalse; // INIT names every parameter (checked above)
    return parameterRow (parameter).defaultAt (parameter.index);
}

void KVQuorbelAudioProcessor::loadInitPatch()
{
    // An emptied loop, with no capture or restart left pending that would refill or move it.
    const auto clearSampleHoldLoop = [this] (int source)
    {
        snapshot.sampleHold[source].replaceLoop ({});
        snapshot.sampleHold[source].restartRequest.exchange (false);
    };

    // Each loop is emptied right after its length is set.
    constexpr auto afterLoop1 = positionAfter (P::shLoopLength);
    constexpr auto afterLoop2 = positionAfter (P::sh2LoopLength);
    static_assert (afterLoop1 < afterLoop2 && afterLoop2 < initPatchSize);

    setParametersNotifyingHost (initPatch, afterLoop1);
    clearSampleHoldLoop (0);
    setParametersNotifyingHost (initPatch + afterLoop1, afterLoop2 - afterLoop1);
    clearSampleHoldLoop (1);
    setParametersNotifyingHost (initPatch + afterLoop2, initPatchSize - afterLoop2);

    // The snapshot takes all the values at once; the pull raises the requests the changes ask for.
    pullParameterSnapshot();
    snapshot.engineResetRequest.exchange (true);
    snapshot.sequencerRestartRequest.exchange (true);
}
