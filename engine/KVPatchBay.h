#pragma once

#include "engine/KVEngineMath.h"

#include <algorithm>
#include <array>
#include <cmath>

// The patch bay's numbering, shared by the cable parameters (choice index, with the
// texts of KVChoiceTexts), the state blob, the engine and the editor's patch boxes.
// 0 is "Off" in both.
enum class KVPatchSource : int
{
    off = 0,
    pitchSeq,
    velocity,
    vcfEnvelope,
    vcaEnvelope,
    vco1PitchEnvelope,
    vco2PitchEnvelope,
    vco1Audio,
    vco2Audio,
    noise,
    gate,
    keytrack,
    lfo1,
    lfo2,
    lfo3,
    lfo4,
    modWheel,
    sampleHold1,
    sampleHold2
};

enum class KVPatchDestination : int
{
    off = 0,
    vco1Pitch,
    vco2Pitch,
    vco1PitchEnvelopeAmount,
    vco2PitchEnvelopeAmount,
    vco1EnvelopeDecay,
    vco2EnvelopeDecay,
    fmAmount,
    noiseLevel,
    filterCutoff,
    filterResonance,
    filterDrive,
    vcfEnvelopeAmount,
    vcfDecay,
    vcaDecay,
    vco1Level,
    vco2Level,
    masterVolume,
    tubeGain,
    hardSync,
    lfo1Rate,
    lfo2Rate,
    lfo3Rate,
    lfo4Rate,
    pitchStep1,
    pitchStep8 = pitchStep1 + 7,
    velocityStep1,
    velocityStep8 = velocityStep1 + 7,
    flamTime
};

inline constexpr int numPatchSources = 18;
inline constexpr int numPatchDestinations = 40;
inline constexpr int numPatchCables = 8;

// The LFO rows are held off: no LFO runs, so a cable never holds one of them.
inline constexpr bool isHeldOffPatchSource (int source) noexcept
{
    return source >= 12 && source <= 15;
}
inline constexpr bool isHeldOffPatchDestination (int destination) noexcept
{
    return destination >= 20 && destination <= 23;
}

// The value of every source for one evaluation, clamped to its range (index =
// source number - 1).
struct KVPatchSourceValues
{
    std::array<float, numPatchSources> values{};

    float operator[] (KVPatchSource source) const noexcept { return values[(size_t)source - 1]; }
};

// The state a source value is built from, as the render loop or the flam hit sees it.
struct KVPatchSourceInputs
{
    float seqPitchValue = 0.0f;
    float noteVelocity = 1.0f;
    float stepVelocity = 1.0f;
    float vcfEnvelope = 0.0f;
    float vcaEnvelope = 0.0f;
    float vco1PitchEnvelope = 0.0f;
    float vco2PitchEnvelope = 0.0f;
    float lastVco1Sample = 0.0f;
    float lastVco2Sample = 0.0f;
    float lastNoiseSample = 0.0f;
    bool gateActive = false;
    int lastNote = 60;
    float modWheel = 0.0f;
    float sampleHold1 = 0.0f;
    float sampleHold2 = 0.0f;
};

// One source's value (1..18), clamped to its range. Sources 12..15 (the LFOs) stay 0:
// nothing computes them. Inlined into the bay's loop over its cables, where the call cost
// more than the value.
[[gnu::always_inline]] inline float patchSourceValue (const KVPatchSourceInputs& in, int source) noexcept
{
    const auto unipolar = [] (float v) { return clampFinite (v, 0.0f, 1.0f, 0.0f); };
    const auto bipolar = [] (float v) { return clampFinite (v, -1.0f, 1.0f, 0.0f); };
    using S = KVPatchSource;
    switch ((S)source)
    {
    case S::pitchSeq:
        return bipolar (in.seqPitchValue);
    case S::velocity:
        return unipolar (in.noteVelocity * in.stepVelocity);
    case S::vcfEnvelope:
        return unipolar (in.vcfEnvelope);
    case S::vcaEnvelope:
        return unipolar (in.vcaEnvelope);
    case S::vco1PitchEnvelope:
        return unipolar (in.vco1PitchEnvelope);
    case S::vco2PitchEnvelope:
        return unipolar (in.vco2PitchEnvelope);
    case S::vco1Audio:
        return bipolar (in.lastVco1Sample);
    case S::vco2Audio:
        return bipolar (in.lastVco2Sample);
    case S::noise:
        return bipolar (in.lastNoiseSample);
    case S::gate:
        return in.gateActive ? 1.0f : 0.0f;
    case S::keytrack:
        return bipolar ((float)(in.lastNote - 60) / 24.0f);
    case S::modWheel:
        return unipolar (in.modWheel);
    case S::sampleHold1:
        return bipolar (in.sampleHold1);
    case S::sampleHold2:
        return bipolar (in.sampleHold2);
    default:
        return 0.0f;
    }
}

inline KVPatchSourceValues buildPatchSources (const KVPatchSourceInputs& in) noexcept
{
    KVPatchSourceValues s;
    for (int source = 1; source <= numPatchSources; ++source)
        s.values[(size_t)source - 1] = patchSourceValue (in, source);
    return s;
}

// The 40 destination sums, kept in the bay's field order: destinations 1..23,
// then 40 ("Flam Time"), then the eight Pitch Step and the eight Velocity Step sums.
struct KVPatchDestinationValues
{
    std::array<float, numPatchDestinations> sums{};

    // Where each destination's sum lives; a destination above 40 acts as 40.
    static constexpr int slotOf (int destination) noexcept
    {
        if (destination <= 23)
            return destination - 1;
        return destination >= numPatchDestinations ? 23 : destination;
    }

    // A destination below 1 has no sum.
    float sum (int destination) const noexcept { return destination < 1 ? 0.0f : sums[(size_t)slotOf (destination)]; }

    float operator[] (KVPatchDestination destination) const noexcept { return sum ((int)destination); }

    // The Pitch Step or Velocity Step sum of the step that is current (0..7).
    float pitchStepSum (int step) const noexcept { return sums[(size_t)(24 + std::clamp (step, 0, 7))]; }
    float velocityStepSum (int step) const noexcept { return sums[(size_t)(32 + std::clamp (step, 0, 7))]; }
};

// The cables of one evaluation, as the engine's settings hold them.
struct KVPatchCables
{
    std::array<int, numPatchCables> source{};
    std::array<int, numPatchCables> destination{};
    std::array<float, numPatchCables> amount{};
};

// The cables that connect a source to a destination, in cable order, with their amounts
// clamped to +-1, and the sums they reach: taken out of the cables once, so an evaluation
// per sample reads only the sources in use and limits only the sums a cable reaches (the
// others stay 0).
class KVPatchRouting
{
public:
    explicit KVPatchRouting (const KVPatchCables& cables) noexcept
    {
        for (size_t i = 0; i < (size_t)numPatchCables; ++i)
        {
            const int source = cables.source[i];
            const int destination = cables.destination[i];
            if (source < 1 || destination < 1)
                continue;
            const int slot = KVPatchDestinationValues::slotOf (destination);
            const bool firstOnSlot =
                std::find (slots.begin(), slots.begin() + numSlots, slot) == slots.begin() + numSlots;
            routes[(size_t)numRoutes++] = {std::min (source, numPatchSources), slot,
                                           clampFinite (cables.amount[i], -1.0f, 1.0f, 0.0f), firstOnSlot};
            if (firstOnSlot)
                slots[(size_t)numSlots++] = slot;
        }
    }

    bool isEmpty() const noexcept { return numRoutes == 0; }

    // Recomputes the sums the cables reach: each cable adds its source's value (valueOf
    // (source)) times its amount, then the sums are limited, so cables on one destination add
    // before the limit. Every other sum of `out` must already be 0.
    template<typename ValueOf>
    void evaluate (KVPatchDestinationValues& out, ValueOf&& valueOf) const noexcept
    {
        for (int i = 0; i < numRoutes; ++i)
        {
            const Route& route = routes[(size_t)i];
            float& sum = out.sums[(size_t)route.slot];
            sum = (route.startsSum ? 0.0f : sum) + route.amount * valueOf (route.source);
        }
        for (int i = 0; i < numSlots; ++i)
        {
            auto& v = out.sums[(size_t)slots[(size_t)i]];
            v = std::clamp (v, -1.0f, 1.0f);
        }
    }

private:
    struct Route
    {
        int source = 1; // 1..18: a number beyond the last source reads the last
        int slot = 0;
        float amount = 0.0f;
        bool startsSum = true; // the first cable on its sum, which starts from 0
    };
    std::array<Route, numPatchCables> routes{};
    std::array<int, numPatchCables> slots{};
    int numRoutes = 0, numSlots = 0;
};

// Recomputes every destination sum from scratch.
inline void evaluatePatchBay (KVPatchDestinationValues& out, const KVPatchSourceValues& sources,
                              const KVPatchCables& cables) noexcept
{
    out.sums.fill (0.0f);
    KVPatchRouting (cables).evaluate (out, [&] (int source) { return sources.values[(size_t)source - 1]; });
}
