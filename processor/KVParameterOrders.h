#pragma once

#include "processor/KVParameterTable.h"

#include <array>
#include <cstddef>

// Explicit orders over the parameter table's rows: the host order, in which the host sees the
// parameters and the processor registers them, and the pieces from which the pull
// (KVParameterSync.cpp) and the init patch (KVInitPatch.cpp) build theirs, with the check that
// an order names every parameter exactly once.

// A span names up to three rows that alternate for the numbers first..last ("for N: division,
// to SEQ1, to SEQ2"); a single row is one span.
struct KVOrderSpan
{
    std::array<KVParam, 3> rows{KVParam::count, KVParam::count, KVParam::count};
    int first = 1;
    int last = 1;
};

constexpr KVOrderSpan one (KVParam row)
{
    return {{row, KVParam::count, KVParam::count}, 1, 1};
}

constexpr KVOrderSpan each (int first, int last, KVParam a, KVParam b = KVParam::count, KVParam c = KVParam::count)
{
    return {{a, b, c}, first, last};
}

template<std::size_t S>
constexpr int orderLength (const KVOrderSpan (&spans)[S])
{
    int n = 0;
    for (const auto& span : spans)
        for (auto row : span.rows)
            if (row != KVParam::count)
                n += span.last - span.first + 1;
    return n;
}

template<int N, std::size_t S>
constexpr std::array<KVParameterRef, N> expandOrder (const KVOrderSpan (&spans)[S])
{
    std::array<KVParameterRef, N> order{};
    int n = 0;
    for (const auto& span : spans)
        for (int number = span.first; number <= span.last; ++number)
            for (auto row : span.rows)
                if (row != KVParam::count)
                    order[static_cast<std::size_t> (n++)] = {row, number - 1};
    return order;
}

// True when the order names the parameter.
template<std::size_t N>
constexpr bool orderNames (const std::array<KVParameterRef, N>& order, KVParameterRef ref)
{
    for (const auto& named : order)
        if (sameParameter (named, ref))
            return true;
    return false;
}

// True when the order names every parameter of the set exactly once.
template<std::size_t N>
constexpr bool coversEveryParameterOnce (const std::array<KVParameterRef, N>& order)
{
    int seen[numParameterRows][8]{};
    for (const auto& ref : order)
    {
        if (!namesParameter (ref))
            return false;
        if (++seen[static_cast<int> (ref.row)][ref.index] > 1)
            return false;
    }

    return static_cast<int> (N) == numParameters;
}

// The order in which the host sees the parameters: index 0 to numParameters - 1. The spans give
// the designed order; a parameter they do not name follows them, in row order.
namespace KVParameterOrders
{
using P = KVParam;

inline constexpr KVOrderSpan hostSpans[] = {
    one (P::vco1Wave),
    one (P::vco1Tune),
    one (P::vco1Main),
    one (P::vco1Sub1Div),
    one (P::vco1PitchEgAmount),
    one (P::vco1Sub2Div),
    one (P::noiseLevel),
    one (P::vco2Wave),
    one (P::vco2Tune),
    one (P::vco2Main),
    one (P::vco2Sub1Div),
    one (P::vco2PitchEgAmount),
    one (P::hardSync),
    one (P::fmAmount),
    one (P::scaleRoot),
    one (P::quantizeMode),
    one (P::filterCutoff),
    one (P::filterResonance),
    one (P::filterDrive),
    one (P::vcfEgAmount),
    one (P::vcfAttack),
    one (P::vcfDecay),
    one (P::vcaAttack),
    one (P::vcaDecay),
    one (P::dawSync),
    one (P::manualPlay),
    one (P::manualTempo),
    one (P::seqOctaveRange),
    each (1, 4, P::seq1Step, P::seq2Step),
    one (P::seq1AssignOsc),
    one (P::seq1AssignSub1),
    one (P::seq1AssignSub2),
    one (P::seq2AssignOsc),
    one (P::seq2AssignSub1),
    one (P::seq2AssignSub2),
    each (1, 4, P::rhythmDivision, P::rhythmToSeq1, P::rhythmToSeq2),
    each (1, 8, P::patchSource, P::patchDestination, P::patchAmount),
    one (P::masterVolume),
    each (5, 8, P::seq1Step, P::seq2Step),
    one (P::seq1Length),
    one (P::seq2Length),
    each (5, 8, P::rhythmDivision, P::rhythmToSeq1, P::rhythmToSeq2),
    one (P::seq1Direction),
    one (P::seq2Direction),
    one (P::warmth),
    one (P::warmthCharacter),
    one (P::tubeGain),
    one (P::seqNoteMin),
    one (P::seqNoteMax),
    one (P::vco1PitchEgDecay),
    one (P::vco2PitchEgDecay),
    one (P::seqVelocityMin),
    one (P::seqVelocityMax),
    one (P::seqPitchMod),
    each (1, 8, P::seqProbability, P::seqRatchet, P::seqSlide),
    each (1, 4, P::lfoRate, P::lfoSync, P::lfoWave),
    one (P::lfoMode),
    one (P::shRate),
    one (P::shSync),
    one (P::shSlew),
    one (P::vcaLpgBlend),
    one (P::lpgMaterial),
    one (P::trigRepeat),
    one (P::trigRepeatRate),
    one (P::trigBurst),
    one (P::trigBurstCount),
    one (P::trigBurstRate),
    one (P::trigFlam),
    one (P::trigFlamTime),
    one (P::trigFlamLevel),
    one (P::trigEcho),
    one (P::trigEchoTime),
    one (P::trigEchoFeedback),
    one (P::sh2Rate),
    one (P::sh2Sync),
    one (P::sh2Slew),
    one (P::shLoop),
    one (P::sh2Loop),
    one (P::shLoopLength),
    one (P::sh2LoopLength),
};

inline constexpr auto hostNamed = expandOrder<orderLength (hostSpans)> (hostSpans);

inline constexpr auto host = []
{
    std::array<KVParameterRef, numParameters> order{};
    std::size_t n = 0;
    for (const auto& ref : hostNamed)
        if (n < order.size())
            order[n++] = ref;
    for (int r = 0; r < numParameterRows; ++r)
        for (int i = 0; i < parameterRow (static_cast<KVParam> (r)).count; ++i)
            if (!orderNames (hostNamed, {static_cast<KVParam> (r), i}) && n < order.size())
                order[n++] = {static_cast<KVParam> (r), i};
    return order;
}();
static_assert (hostNamed.size() <= host.size() && coversEveryParameterOnce (host));

// How many parameters of the host order `takes` takes, and those parameters in host order:
// for orders that name some parameters and take every other one as the host has them.
template<typename Takes>
constexpr std::size_t countInHostOrderWhere (Takes takes)
{
    std::size_t n = 0;
    for (const auto& ref : host)
        n += takes (ref) ? 1 : 0;
    return n;
}

template<std::size_t N, typename Takes>
constexpr std::array<KVParameterRef, N> hostOrderWhere (Takes takes)
{
    std::array<KVParameterRef, N> order{};
    std::size_t n = 0;
    for (const auto& ref : host)
        if (takes (ref) && n < N)
            order[n++] = ref;
    return order;
}
} // namespace KVParameterOrders
