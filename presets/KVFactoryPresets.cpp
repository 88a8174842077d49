// The factory presets: sounds built over one common base, which differs from the init
// patch (saw VCOs with hard sync, a mild filter envelope, the table's step patterns) and
// leaves the LFOs, sample-and-hold sources, trigger effects, DAW sync, manual play, the
// randomizer ranges and the pitch-envelope decays as they are.

#include "presets/KVFactoryPresets.h"
#include "processor/KVQuorbelAudioProcessor.h"

namespace
{
using P = KVParam;

// A list of values built in order, so the loops of a patch read as loops. A list is built with
// room for every parameter and then fitted to the values it holds.
template<std::size_t N = (std::size_t)numParameters>
struct ValueList
{
    // Fixed room for N entries; a list built at full capacity holds one slot per parameter, and
    // only the first size of them are meaningful.
    std::array<KVParameterValue, N> values{};
    // The number of entries written so far, and so the index that the next set writes to.
    std::size_t size = 0;

    // A parameter outside a numbered family is treated as member 1 of its row, which is stored as
    // index 0.
    constexpr ValueList& set (KVParam row, float value) { return set (row, 1, value); }

    // Member `number` (from 1) of a numbered family.
    constexpr ValueList& set (KVParam row, int number, float value)
    {
        // Entries are appended, never merged, so a row set twice appears twice in the order it was
        // set. For example, set (P::seq1Step, 3, -0.32f) stores index 2.
        values[size++] = {{row, number - 1}, value};
        return *this;
    }

    // Sets the three members with this number in the rhythm rows. For example, rhythm (1, 2, 1, 0)
    // gives rhythm 1 division 2, routed to seq 1 and not to seq 2.
    constexpr ValueList& rhythm (int number, int division, int toSeq1, int toSeq2)
    {
        return set (P::rhythmDivision, number, (float)division)
            .set (P::rhythmToSeq1, number, (float)toSeq1)
            .set (P::rhythmToSeq2, number, (float)toSeq2);
    }

    // Writes the eight values of a pattern in order, so pattern[0] becomes member 1 and pattern[7]
    // becomes member 8.
    constexpr ValueList& steps (KVParam row, const std::array<float, 8>& pattern)
    {
        for (int n = 1; n <= 8; ++n)
            set (row, n, pattern[(std::size_t) (n - 1)]);
        return *this;
    }
};

// Copies the first N entries into a list whose capacity is exactly N. The counter is the result's
// own size, so it ends at N. Each caller passes the source's size as N, so the stored array holds
// only the values that were set, not numParameters slots.
template<std::size_t N, std::size_t Capacity>
constexpr ValueList<N> fitted (const ValueList<Capacity>& list)
{
    // This starts at size 0 with default entries, and the loop fills every slot.
    ValueList<N> values;
    for (; values.size < N; ++values.size)
        values.values[values.size] = list.values[values.size];
    return values;
}

// This is evaluated twice at compile time: once to get its size as a template argument, and once
// more for its values.
constexpr auto factoryBaseValues = []
{
    ValueList<> list;
    // The base holds 131 entries, counted from the set calls below. The 24 entries from each loop
    // over eight members are part of that count.
    list.set (P::scaleRoot, 0).set (P::quantizeMode, 0).set (P::masterVolume, 1);

    // "VCO2 Hard Sync" is a 0..1 switch: the 3 here is stored as 1, so hard sync is on.
    list.set (P::vco1Wave, 2).set (P::vco1Tune, 0).set (P::vco1Main, 0.58f).set (P::vco1Sub1Div, 2);
    list.set (P::vco1PitchEgAmount, 0.34f).set (P::vco1Sub2Div, 3).set (P::noiseLevel, 0.34f);
    list.set (P::vco2Wave, 2).set (P::vco2Tune, 7).set (P::vco2Main, 0.44f).set (P::vco2Sub1Div, 2);
    list.set (P::vco2PitchEgAmount, 0.26f).set (P::hardSync, 3).set (P::fmAmount, 0.26f);

    // This is the filter setting that each preset below starts from, unless the preset sets its
    // own cutoff, resonance or drive.
    list.set (P::filterCutoff, 7000).set (P::filterResonance, 0.22f).set (P::filterDrive, 1.55f);
    list.set (P::warmth, 0).set (P::warmthCharacter, 0).set (P::tubeGain, 0);
    list.set (P::vcfEgAmount, 0.35f).set (P::vcfAttack, 0.005f).set (P::vcfDecay, 0.35f);
    list.set (P::vcaAttack, 0.005f).set (P::vcaDecay, 0.45f).set (P::vcaLpgBlend, 0).set (P::lpgMaterial, 1);
    list.set (P::manualTempo, 120).set (P::seqOctaveRange, 0).set (P::seqPitchMod, 0);

    // There are eight step values for each sequence. Presets that change only some steps keep the
    // rest of these, such as step 5 of seq 1 at 0.1.
    list.steps (P::seq1Step, {0.0f, 0.25f, -0.2f, 0.4f, 0.1f, -0.35f, 0.3f, -0.1f});
    list.set (P::seq1Length, 8);
    list.steps (P::seq2Step, {0.0f, -0.25f, 0.3f, 0.5f, -0.15f, 0.2f, -0.4f, 0.1f});
    list.set (P::seq2Length, 8).set (P::seq1Direction, 0).set (P::seq2Direction, 0);

    // Every one of the eight steps gets probability 100, ratchet 1 and slide 0.
    for (int n = 1; n <= 8; ++n)
        list.set (P::seqProbability, n, 100).set (P::seqRatchet, n, 1).set (P::seqSlide, n, 0);

    list.set (P::seq1AssignOsc, 1).set (P::seq1AssignSub1, 0).set (P::seq1AssignSub2, 0);
    list.set (P::seq2AssignOsc, 1).set (P::seq2AssignSub1, 0).set (P::seq2AssignSub2, 0);

    // The divisions are 2, 3, 3, 5, 5, 7, 8 and 11. Rhythms 1 and 2 feed seq 1, rhythms 3 and 4
    // feed seq 2, and rhythms 5 to 8 feed neither.
    list.rhythm (1, 2, 1, 0).rhythm (2, 3, 1, 0).rhythm (3, 3, 0, 1).rhythm (4, 5, 0, 1);
    list.rhythm (5, 5, 0, 0).rhythm (6, 7, 0, 0).rhythm (7, 8, 0, 0).rhythm (8, 11, 0, 0);

    // Every one of the eight patch slots is reset to source 0, destination 0 and amount 0.
    for (int n = 1; n <= 8; ++n)
        list.set (P::patchSource, n, 0).set (P::patchDestination, n, 0).set (P::patchAmount, n, 0);
    return list;
};
// This has static storage at namespace scope, so the pointers that preset keeps into its array
// stay valid.
constexpr auto factoryBase = fitted<factoryBaseValues().size> (factoryBaseValues());

// A preset list holds only overrides. They are applied after the base, so a value here replaces
// the base's value for the same row, and every row not named here keeps the base's value.
constexpr auto deep23Values = []
{
    ValueList<> list;
    list.set (P::seq1Length, 5).set (P::seq2Length, 7).set (P::vco1Tune, -12).set (P::vco2Tune, -5);
    list.set (P::vco1Main, 0.42f).set (P::vco1PitchEgAmount, 0.48f).set (P::noiseLevel, 0.4f);
    list.set (P::vco2Main, 0.32f).set (P::vco2PitchEgAmount, 0.38f).set (P::fmAmount, 0.32f);
    list.set (P::filterCutoff, 1350).set (P::filterResonance, 0.3f).set (P::filterDrive, 2.05f);
    list.set (P::vcfEgAmount, 0.48f).set (P::vcfDecay, 0.72f).set (P::vcaDecay, 0.78f);
    // Only steps 2 to 4 change here. Steps 1 and 5 to 8 keep the base pattern, so seq 1 still
    // reads 0.0 at step 1 and 0.1 at step 5.
    list.set (P::seq1Step, 2, 0.18f).set (P::seq1Step, 3, -0.32f).set (P::seq1Step, 4, 0.3f);
    list.set (P::seq2Step, 2, -0.18f).set (P::seq2Step, 3, 0.22f).set (P::seq2Step, 4, 0.4f);
    return list;
};
constexpr auto deep23 = fitted<deep23Values().size> (deep23Values());

constexpr auto subterraneanValues = []
{
    ValueList<> list;
    list.set (P::vco1Tune, -12).set (P::vco2Tune, -12).set (P::vco1Main, 0.22f);
    list.set (P::vco1Sub1Div, 4).set (P::vco1PitchEgAmount, 0.58f).set (P::vco1Sub2Div, 6).set (P::noiseLevel, 0.52f);
    list.set (P::vco2Main, 0.18f).set (P::vco2Sub1Div, 5).set (P::vco2PitchEgAmount, 0.46f);
    list.set (P::hardSync, 7).set (P::fmAmount, 0.42f); // the 7 is stored as 1
    list.set (P::filterCutoff, 720).set (P::filterResonance, 0.18f).set (P::filterDrive, 2.5f);
    list.set (P::vcfEgAmount, 0.22f).set (P::vcfAttack, 0.025f).set (P::vcfDecay, 1.1f);
    list.set (P::vcaAttack, 0.012f).set (P::vcaDecay, 1.35f);
    // This reverses the base's routing: each sequence drops its Osc assignment and takes both Sub
    // assignments.
    list.set (P::seq1AssignOsc, 0).set (P::seq1AssignSub1, 1).set (P::seq1AssignSub2, 1);
    list.set (P::seq2AssignOsc, 0).set (P::seq2AssignSub1, 1).set (P::seq2AssignSub2, 1);
    list.set (P::seqOctaveRange, 1);
    return list;
};
constexpr auto subterranean = fitted<subterraneanValues().size> (subterraneanValues());

constexpr auto fifthOrbitValues = []
{
    ValueList<> list;
    list.set (P::seq1Length, 3).set (P::seq2Length, 5).set (P::seq2Direction, 2).set (P::quantizeMode, 1);
    list.set (P::filterCutoff, 3200).set (P::filterResonance, 0.38f).set (P::filterDrive, 1.75f);
    list.set (P::vcfEgAmount, 0.58f).set (P::vcfDecay, 0.42f).set (P::vcaDecay, 0.55f);
    list.set (P::seq1Step, 2, 0.58f).set (P::seq1Step, 4, -0.42f);
    // Step 4 of seq 2 is set explicitly to 0 here, replacing the base's 0.5.
    list.set (P::seq2Step, 2, -0.58f).set (P::seq2Step, 3, 0.42f).set (P::seq2Step, 4, 0);
    // Only rhythms 1 to 4 are replaced. Rhythms 5 to 8 keep the base's divisions 5, 7, 8 and 11
    // and stay unrouted.
    list.rhythm (1, 3, 1, 0).rhythm (2, 4, 1, 0).rhythm (3, 5, 0, 1).rhythm (4, 7, 0, 1);
    return list;
};
constexpr auto fifthOrbit = fitted<fifthOrbitValues().size> (fifthOrbitValues());

constexpr auto glassPolyrhythmValues = []
{
    ValueList<> list;
    list.set (P::seq1Length, 7).set (P::seq2Length, 8).set (P::seq1Direction, 1).set (P::seq2Direction, 2);
    list.set (P::vco1Wave, 0).set (P::vco2Wave, 0);
    list.set (P::vco1Main, 0.52f).set (P::vco1PitchEgAmount, 0.15f).set (P::noiseLevel, 0.12f);
    list.set (P::vco2Main, 0.48f).set (P::vco2PitchEgAmount, 0.12f).set (P::fmAmount, 0.1f);
    list.set (P::filterCutoff, 9800).set (P::filterResonance, 0.52f).set (P::filterDrive, 1.15f);
    list.set (P::vcfEgAmount, 0.16f).set (P::vcfDecay, 0.18f).set (P::vcaDecay, 0.22f);
    list.rhythm (1, 2, 1, 0).rhythm (2, 5, 1, 0).rhythm (3, 3, 0, 1).rhythm (4, 7, 0, 1);
    return list;
};
constexpr auto glassPolyrhythm = fitted<glassPolyrhythmValues().size> (glassPolyrhythmValues());

constexpr auto ladderPulseValues = []
{
    ValueList<> list;
    list.set (P::vco1Wave, 1).set (P::vco2Wave, 1);
    list.set (P::filterCutoff, 1150).set (P::filterResonance, 0.66f).set (P::filterDrive, 2.7f);
    list.set (P::vcfEgAmount, 0.74f).set (P::vcfAttack, 0.002f).set (P::vcfDecay, 0.24f);
    list.set (P::vcaAttack, 0.001f).set (P::vcaDecay, 0.3f);
    list.set (P::seq1Step, 2, 0.4f).set (P::seq1Step, 3, -0.45f).set (P::seq1Step, 4, 0.72f);
    list.set (P::seq2Step, 2, -0.34f).set (P::seq2Step, 3, 0.55f).set (P::seq2Step, 4, -0.62f);
    return list;
};
constexpr auto ladderPulse = fitted<ladderPulseValues().size> (ladderPulseValues());

constexpr auto slowHarmonicWebValues = []
{
    ValueList<> list;
    list.set (P::seq1Length, 6).set (P::seq2Length, 5).set (P::seq1Direction, 2).set (P::seq2Direction, 3);
    list.set (P::manualTempo, 78);
    list.set (P::filterCutoff, 2600).set (P::filterResonance, 0.34f).set (P::filterDrive, 1.8f);
    list.set (P::vcfEgAmount, 0.28f).set (P::vcfAttack, 0.18f).set (P::vcfDecay, 2.4f);
    list.set (P::vcaAttack, 0.12f).set (P::vcaDecay, 2.8f);
    // The base's Osc assignments stay at 1, so this adds Sub1 to seq 1 and Sub2 to seq 2 instead
    // of moving the sequences there.
    list.set (P::seq1AssignSub1, 1).set (P::seq2AssignSub2, 1).set (P::seqOctaveRange, 1);
    list.rhythm (1, 5, 1, 0).rhythm (2, 7, 1, 0).rhythm (3, 6, 0, 1).rhythm (4, 11, 0, 1);
    return list;
};
constexpr auto slowHarmonicWeb = fitted<slowHarmonicWebValues().size> (slowHarmonicWebValues());

constexpr auto dualSubMotionValues = []
{
    ValueList<> list;
    list.set (P::vco1Main, 0.34f).set (P::vco2Main, 0.3f);
    list.set (P::vco1PitchEgAmount, 0.48f).set (P::noiseLevel, 0.44f);
    list.set (P::vco2PitchEgAmount, 0.42f).set (P::fmAmount, 0.38f);
    list.set (P::filterCutoff, 1850).set (P::filterResonance, 0.27f).set (P::filterDrive, 2.2f);
    list.set (P::seq1AssignSub1, 1).set (P::seq1AssignSub2, 1).set (P::seq2AssignSub1, 1).set (P::seq2AssignSub2, 1);
    // Unlike the other presets, this one also overrides step 1 of each sequence, replacing the
    // base's 0.0.
    list.set (P::seq1Step, 1, -0.2f).set (P::seq1Step, 2, 0.18f).set (P::seq1Step, 3, -0.38f);
    list.set (P::seq1Step, 4, 0.32f);
    list.set (P::seq2Step, 1, 0.12f).set (P::seq2Step, 2, -0.28f).set (P::seq2Step, 3, 0.25f);
    list.set (P::seq2Step, 4, -0.15f);
    return list;
};
constexpr auto dualSubMotion = fitted<dualSubMotionValues().size> (dualSubMotionValues());

// The preset keeps a pointer into the list's array together with its count. It is only ever given
// the namespace-scope lists, which live for the whole program.
template<std::size_t N>
constexpr KVFactoryPreset preset (const char* name, const ValueList<N>& overrides)
{
    return {name, overrides.values.data(), overrides.size};
}

// Preset id n is element n - 1. "INIT - Classic" has no overrides, so choosing it applies the base
// alone, but with the restart that a known id gets.
constexpr std::array<KVFactoryPreset, numFactoryPresets> factoryPresets{{
    {"INIT - Classic", nullptr, 0},
    preset ("Deep 2:3", deep23),
    preset ("Subterranean", subterranean),
    preset ("Fifth Orbit", fifthOrbit),
    preset ("Glass Polyrhythm", glassPolyrhythm),
    preset ("Ladder Pulse", ladderPulse),
    preset ("Slow Harmonic Web", slowHarmonicWeb),
    preset ("Dual Sub Motion", dualSubMotion),
}};
} // namespace

const std::array<KVFactoryPreset, numFactoryPresets>& getFactoryPresets()
{
    return factoryPresets;
}

void applyFactoryPreset (KVQuorbelAudioProcessor& processor, int presetId)
{
    // The base goes first, whatever was loaded before, so each preset starts from the same 131
    // values and the overrides that follow take the last word.
    processor.setParametersNotifyingHost (factoryBase.values);

    // Only ids 1 to 8 pick a preset. For example, 0 or 9 leaves the base in place and skips the
    // restart below.
    const bool known = presetId >= 1 && presetId <= numFactoryPresets;
    if (known)
    {
        // For example, id 3 gives element 2, "Subterranean".
        const auto& chosen = factoryPresets[(std::size_t) (presetId - 1)];
        processor.setParametersNotifyingHost (chosen.overrides, chosen.numOverrides);
    }

    // None of these values is one whose change the pull answers with a request (DAW sync,
    // the loop switches and lengths), so one pull at the end leaves what a pull per value would.
    processor.pullParameterSnapshot();
    // This runs for unknown ids too, since the base alone already replaced the named sound.
    processor.setCurrentPresetName ({});

    if (known)
        processor.getSnapshot().requestSequencerRestart();
}
