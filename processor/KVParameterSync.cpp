// Moving values between the parameter objects and the snapshot: the pull (parameters
// into the snapshot, with the rules that repair or hold off values), the push (snapshot
// into the parameters, silently) and host-visible edits by id.

#include "processor/KVParameterLinks.h"
#include "processor/KVParameterOrders.h"
#include "processor/KVQuorbelAudioProcessor.h"

#include <cmath>

namespace
{
using P = KVParam;

// The pull, in its designed order: a head, the two range pairs (each pulled and repaired as a
// whole), a tail, every parameter that neither names in host order, and DAW sync last.
// clang-format off
constexpr KVOrderSpan pullHeadSpans[] = {
    one (P::vco1Wave),         one (P::vco1Tune),          one (P::vco1Main),        one (P::vco1Sub1Div),
    one (P::vco1PitchEgDecay), one (P::vco1PitchEgAmount), one (P::vco1Sub2Div),     one (P::noiseLevel),
    one (P::vco2Wave),         one (P::vco2Tune),          one (P::vco2Main),        one (P::vco2Sub1Div),
    one (P::vco2PitchEgDecay), one (P::vco2PitchEgAmount), one (P::hardSync),        one (P::fmAmount),
    one (P::scaleRoot),        one (P::quantizeMode),      one (P::filterCutoff),    one (P::filterResonance),
    one (P::filterDrive),      one (P::warmth),            one (P::warmthCharacter), one (P::tubeGain),
    one (P::vcfEgAmount),      one (P::vcfAttack),         one (P::vcfDecay),        one (P::vcaAttack),
    one (P::vcaDecay),         one (P::masterVolume),      one (P::manualPlay),      one (P::manualTempo),
    one (P::seqOctaveRange),   one (P::seqPitchMod),
};
// clang-format on

// The tail: three runs of the host order (the second sample-and-hold source and the loops
// come before the VCA/LPG blend and the trigger effects here), then SEQ1's length and
// direction, the steps, the rhythms, the assignments and the patch bay.
struct HostRun
{
    KVParam first, last;
};

constexpr HostRun pullTailHostRuns[] = {
    {P::seqProbability, P::shSlew},
    {P::sh2Rate, P::sh2LoopLength},
    {P::vcaLpgBlend, P::trigEchoFeedback},
};

constexpr KVOrderSpan pullTailAfterTheHostRuns[] = {
    one (P::seq1Length),
    one (P::seq1Direction),
    each (1, 8, P::seq1Step, P::seq2Step),
    each (1, 8, P::rhythmDivision, P::rhythmToSeq1, P::rhythmToSeq2),
    one (P::seq1AssignOsc),
    one (P::seq1AssignSub1),
    one (P::seq1AssignSub2),
    one (P::seq2AssignOsc),
    one (P::seq2AssignSub1),
    one (P::seq2AssignSub2),
    each (1, 8, P::patchSource, P::patchDestination, P::patchAmount),
};

constexpr KVParam rangePairRows[] = {P::seqNoteMin, P::seqNoteMax, P::seqVelocityMin, P::seqVelocityMax};

// "seq2_length" and "seq2_direction" are not read: SEQ2 follows SEQ1 (see seq1Length).
constexpr KVParam notPulledRows[] = {P::seq2Length, P::seq2Direction};

// DAW sync comes last, so a restart it asks for sees every other new value.
constexpr KVParam pulledLastRow = P::dawSync;

constexpr auto pullHead = expandOrder<orderLength (pullHeadSpans)> (pullHeadSpans);

// Where a host run starts (its first row's first member) and ends (past its last row's last).
constexpr std::size_t hostRunStart (const HostRun& run)
{
    std::size_t i = 0;
    while (i < KVParameterOrders::host.size() && KVParameterOrders::host[i].row != run.first)
        ++i;
    return i;
}

constexpr std::size_t hostRunEnd (const HostRun& run)
{
    std::size_t end = 0;
    for (std::size_t i = 0; i < KVParameterOrders::host.size(); ++i)
        if (KVParameterOrders::host[i].row == run.last)
            end = i + 1;
    return end;
}

constexpr std::size_t hostRunsLength()
{
    std::size_t n = 0;
    for (const auto& run : pullTailHostRuns)
        n += hostRunEnd (run) > hostRunStart (run) ? hostRunEnd (run) - hostRunStart (run) : 0;
    return n;
}

constexpr bool hostRunsAreRuns()
{
    for (const auto& run : pullTailHostRuns)
        if (hostRunStart (run) >= hostRunEnd (run))
            return false;
    return true;
}
static_assert (hostRunsAreRuns(), "each run's first row comes before its last in the host order");

constexpr auto pullTailNamed = []
{
    constexpr auto after = expandOrder<orderLength (pullTailAfterTheHostRuns)> (pullTailAfterTheHostRuns);
    std::array<KVParameterRef, hostRunsLength() + after.size()> order{};
    std::size_t n = 0;
    for (const auto& run : pullTailHostRuns)
        for (auto i = hostRunStart (run); i < hostRunEnd (run); ++i)
            order[n++] = KVParameterOrders::host[i];
    for (const auto& ref : after)
        order[n++] = ref;
    return order;
}();

template<std::size_t N>
constexpr bool contains (const KVParam (&rows)[N], KVParam row)
{
    for (auto r : rows)
        if (r == row)
            return true;
    return false;
}

constexpr bool pulledAfterTheNamedOnes (KVParameterRef ref)
{
    return !orderNames (pullHead, ref) && !orderNames (pullTailNamed, ref) && !contains (rangePairRows, ref.row) &&
           !contains (notPulledRows, ref.row) && ref.row != pulledLastRow;
}

constexpr auto pulledInHostOrder =
    KVParameterOrders::hostOrderWhere<KVParameterOrders::countInHostOrderWhere (pulledAfterTheNamedOnes)> (
        pulledAfterTheNamedOnes);

constexpr auto pullTail = []
{
    std::array<KVParameterRef, pullTailNamed.size() + pulledInHostOrder.size() + 1> order{};
    std::size_t n = 0;
    for (const auto& ref : pullTailNamed)
        order[n++] = ref;
    for (const auto& ref : pulledInHostOrder)
        order[n++] = ref;
    order[n] = {pulledLastRow, 0};
    return order;
}();

// Every parameter is pulled once, or belongs to a range pair or to the rows that are not read.
constexpr bool pullCoversEveryParameterOnce()
{
    std::array<KVParameterRef, numParameters> all{};
    std::size_t n = 0;
    const auto add = [&all, &n] (KVParameterRef ref)
    {
        if (n < all.size())
            all[n] = ref;
        ++n;
    };
    for (const auto& ref : pullHead)
        add (ref);
    for (auto row : rangePairRows)
        add ({row, 0});
    for (const auto& ref : pullTail)
        add (ref);
    for (auto row : notPulledRows)
        add ({row, 0});
    return n == all.size() && coversEveryParameterOnce (all);
}

static_assert (pullCoversEveryParameterOnce());

// The value a parameter holds, as the framework's typed getters give it: Int and Choice
// rounded to nearest (ties to even), Bool as 0 or 1, Float unchanged.
double plainValueOf (const juce::RangedAudioParameter& parameter, KVParameterClass kind)
{
    switch (kind)
    {
    case KVParameterClass::Float:
        return static_cast<const juce::AudioParameterFloat&> (parameter).get();
    case KVParameterClass::Int:
        return static_cast<const juce::AudioParameterInt&> (parameter).get();
    case KVParameterClass::Choice:
        return static_cast<const juce::AudioParameterChoice&> (parameter).getIndex();
    case KVParameterClass::Bool:
        return static_cast<const juce::AudioParameterBool&> (parameter).get() ? 1.0 : 0.0;
    }
    return 0.0;
}
} // namespace

// A parameter keeps the plain value it converts the normalised one back to, which on a
// skewed range may be a neighbour of the value it was given. Of the normalised values a few
// steps around the converted one, the one that gives the plain value back exactly is taken,
// so a stored state loads and saves again bit for bit.
float normalisedValueFor (const juce::RangedAudioParameter& parameter, float plainValue)
{
    if (std::isnan (plainValue))
        return parameter.getDefaultValue();

    const auto& range = parameter.getNormalisableRange();
    const auto legal = range.snapToLegalValue (plainValue);
    const auto normalised = range.convertTo0to1 (legal);

    auto below = normalised, above = normalised;
    for (int step = 0; step <= 4; ++step)
    {
        if (parameter.convertFrom0to1 (below) == legal)
            return below;
        if (parameter.convertFrom0to1 (above) == legal)
            return above;
        below = std::nextafter (below, 0.0f);
        above = std::nextafter (above, 1.0f);
    }
    return normalised;
}

//======================================================================================
void KVQuorbelAudioProcessor::pullParameterSnapshot()
{
    const auto pullEach = [this] (const auto& order)
    {
        for (const auto& ref : order)
            if (auto* parameter = parameterFor (ref))
                parameterLink (ref.row).store (snapshot, ref.index, plainValueOf (*parameter, parameterRow (ref).kind));
    };

    // A maximum at or below its minimum is repaired here, in the snapshot only.
    const auto pullRangePair = [] (juce::AudioParameterInt* minParam, juce::AudioParameterInt* maxParam, KVParam minRow,
                                   KVParam maxRow, std::atomic<int32_t>& minMember, std::atomic<int32_t>& maxMember)
    {
        if (minParam == nullptr || maxParam == nullptr)
            return;

        const auto lo = KVParameterSnapshot::limitToRow (minParam->get(), minRow);
        auto hi = KVParameterSnapshot::limitToRow (maxParam->get(), maxRow);
        if (hi <= lo)
            hi = lo + 1;
        minMember.store (lo);
        maxMember.store (hi);
    };

    pullEach (pullHead);
    pullRangePair (parameterFor<KVParam::seqNoteMin>(), parameterFor<KVParam::seqNoteMax>(), KVParam::seqNoteMin,
                   KVParam::seqNoteMax, snapshot.seqNoteMin, snapshot.seqNoteMax);
    pullRangePair (parameterFor<KVParam::seqVelocityMin>(), parameterFor<KVParam::seqVelocityMax>(),
                   KVParam::seqVelocityMin, KVParam::seqVelocityMax, snapshot.seqVelocityMin, snapshot.seqVelocityMax);
    pullEach (pullTail);
}

// The push notifies nobody, so its order cannot be seen: host order serves.
void KVQuorbelAudioProcessor::pushParameterSnapshot()
{
    for (const auto& ref : KVParameterOrders::host)
        if (auto* parameter = parameterFor (ref))
            parameter->setValue (
                normalisedValueFor (*parameter, parameterLink (ref.row).plainValue (snapshot, ref.index)));
}

//======================================================================================
juce::RangedAudioParameter* KVQuorbelAudioProcessor::findParameter (const juce::String& id) const
{
    const auto found = parameterMap.find (id.toStdString());
    return found != parameterMap.end() ? found->second : nullptr;
}

namespace
{
void setInsideGesture (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValueFor (parameter, plainValue));
    parameter.endChangeGesture();
}
} // namespace

bool KVQuorbelAudioProcessor::setParameterNotifyingHost (const juce::String& id, float value)
{
    auto* parameter = findParameter (id);
    if (parameter == nullptr)
        return false;

    setInsideGesture (*parameter, value);
    return true;
}

void KVQuorbelAudioProcessor::setParametersNotifyingHost (const KVParameterValue* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if (auto* parameter = parameterFor (values[i].parameter))
            setInsideGesture (*parameter, values[i].value);
    }
}

void KVQuorbelAudioProcessor::setParameterById (const juce::String& id, float value)
{
    if (setParameterNotifyingHost (id, value))
        pullParameterSnapshot();
}

void KVQuorbelAudioProcessor::setParameterPairById (const juce::String& id1, float value1, const juce::String& id2,
                                                    float value2)
{
    auto* first = findParameter (id1);
    auto* second = findParameter (id2);
    if (first == nullptr || second == nullptr)
        return;

    first->beginChangeGesture();
    second->beginChangeGesture();
    first->setValueNotifyingHost (normalisedValueFor (*first, value1));
    second->setValueNotifyingHost (normalisedValueFor (*second, value2));
    first->endChangeGesture();
    second->endChangeGesture();
    pullParameterSnapshot();
}

//======================================================================================
juce::String KVQuorbelAudioProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock lock (presetNameLock);
    return currentPresetName;
}

void KVQuorbelAudioProcessor::setCurrentPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (presetNameLock);
    currentPresetName = name;
}
