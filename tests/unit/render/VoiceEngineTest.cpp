// The engine on its own, driven as the processor drives it: a snapshot for the shared
// state, settings cooked from it once per block, and the host position by hand.

#include <gtest/gtest.h>

#include "engine/KVVoiceEngine.h"
#include "processor/KVEngineSettingsFromSnapshot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

struct EngineRig
{
    KVParameterSnapshot snapshot;
    KVVoiceEngine engine{snapshot};
    std::vector<float> left, right;
    int blocks = 0;

    explicit EngineRig (const std::function<void (KVParameterSnapshot&)>& patch = {})
    {
        if (patch)
            patch (snapshot);
        engine.prepare (rate, engineSettingsFrom (snapshot));
    }

    // The next block's settings, with the host playing at 120 BPM from position 0.
    void beginBlock()
    {
        engine.beginBlock (engineSettingsFrom (snapshot));
        KVHostPosition host;
        host.playing = host.hasTempo = host.hasPpq = true;
        host.bpm = 120.0;
        host.ppq = blocks * blockSize / rate * 2.0;
        engine.syncToHost (&host, blockSize);
    }

    // One block; betweenSettingsAndRender runs where another thread could act after the
    // block's settings were cooked.
    void renderBlock (const std::function<void()>& betweenSettingsAndRender = {})
    {
        beginBlock();
        if (betweenSettingsAndRender)
            betweenSettingsAndRender();

        float l[blockSize]{}, r[blockSize]{};
        float* channels[2] = {l, r};
        engine.renderSamples (channels, 2, 0, blockSize);
        left.insert (left.end(), l, l + blockSize);
        right.insert (right.end(), r, r + blockSize);
        ++blocks;
    }

    void render (int numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b)
            renderBlock();
    }
};
} // namespace

TEST (VoiceEngine, PlaysItsOwnStepWhateverTheStepLedsWereSetTo)
{
    EngineRig reference, poked;
    reference.render (200);
    for (int b = 0; b < 200; ++b)
    {
        // The LEDs' value is the editor's to read; a stray write must not move the sequencer.
        poked.snapshot.displayedStep[0].store ((b * 3) % 8);
        poked.snapshot.displayedStep[1].store ((b * 5) % 8);
        poked.renderBlock();
    }

    EXPECT_EQ (poked.left, reference.left);
    EXPECT_EQ (poked.right, reference.right);
    EXPECT_EQ (poked.snapshot.getSeq1DisplayedStep(), reference.snapshot.getSeq1DisplayedStep());
    ASSERT_GT (*std::max_element (reference.left.begin(), reference.left.end()), 0.01f);
}

// The loop switch travels with its capture request: turned on after the block's settings
// were cooked, it is still seen when the request is taken, so the capture is not lost.
TEST (VoiceEngine, LoopSwitchedOnAfterTheSettingsWereCookedStillCaptures)
{
    for (int source = 0; source < 2; ++source)
    {
        EngineRig rig ([source] (KVParameterSnapshot& s) { source == 0 ? s.setShRate (1.0f) : s.setSh2Rate (1.0f); });
        rig.render (40); // about 0.2 s: the source has drawn values to capture

        auto& loop = rig.snapshot.sampleHold[source].loopBuffer;
        ASSERT_EQ (loop[7].load(), 0.0f);
        rig.renderBlock ([&] { source == 0 ? rig.snapshot.setShLoop (true) : rig.snapshot.setSh2Loop (true); });

        EXPECT_FALSE (rig.snapshot.sampleHold[source].captureRequest.load()) << "source " << source;
        EXPECT_NE (loop[7].load(), 0.0f) << "source " << source << ": the capture was lost";
    }
}

TEST (VoiceEngine, CookedSettingsKeepEveryValueInItsParametersRange)
{
    const float nan = std::nanf ("");
    KVParameterSnapshot s;
    // Values no setter would store, written straight into the members.
    s.filterCutoff.store (1.0e6f);
    s.filterResonance.store (-3.0f);
    s.filterDrive.store (nan);
    s.vcfAttack.store (0.0f);
    s.vcaDecay.store (100.0f);
    s.manualTempo.store (1.0f);
    s.tubeGain.store (nan);
    s.vco1Wave.store (7);
    s.lpgMaterial.store (-2);
    s.seqRatchet[3].store (9);
    s.seqProbability[5].store (-1);
    s.seq1Step[2].store (nan);
    s.patchAmount[4].store (5.0f);
    s.patchDestination[6].store (99);
    s.trigFlamTime.store (0.0f);

    const auto e = engineSettingsFrom (s);
    const auto row = [] (KVParam p) { return parameterRow (p); };
    EXPECT_EQ (e.filterCutoff, row (KVParam::filterCutoff).maximum);
    EXPECT_EQ (e.filterResonance.value, row (KVParam::filterResonance).minimum);
    EXPECT_EQ (e.filterDrive.value, row (KVParam::filterDrive).defaultAt (0)) << "NaN takes the default";
    EXPECT_EQ (e.vcfAttack, row (KVParam::vcfAttack).minimum);
    EXPECT_EQ (e.vcaDecay, row (KVParam::vcaDecay).maximum);
    EXPECT_EQ (e.manualTempo, row (KVParam::manualTempo).minimum);
    EXPECT_EQ (e.tubeGain.value, row (KVParam::tubeGain).defaultAt (0));
    EXPECT_EQ (e.vco1Wave, 2);
    EXPECT_EQ (e.lpgMaterial, 0);
    EXPECT_EQ (e.seqRatchet[3], 4);
    EXPECT_EQ (e.seqProbability[5], 0);
    EXPECT_EQ (e.seq1Step[2], row (KVParam::seq1Step).defaultAt (2));
    EXPECT_EQ (e.patchCables.amount[4], 1.0f);
    EXPECT_EQ (e.patchCables.destination[6], numPatchDestinations);
    EXPECT_EQ (e.trigFlamTime, row (KVParam::trigFlamTime).minimum);

    // Modulation is held to the same ranges.
    EXPECT_EQ (e.filterDrive.minimum, row (KVParam::filterDrive).minimum);
    EXPECT_EQ (e.filterDrive.maximum, row (KVParam::filterDrive).maximum);
    EXPECT_EQ (e.vcfEgAmount.plus (-5.0f), row (KVParam::vcfEgAmount).minimum);
    EXPECT_EQ (e.vco1Main.limit (2.0f), row (KVParam::vco1Main).maximum);
}

// The render loop spreads each sample's upstream part and output stage over the filter links
// of its neighbours; the golden renders compare that with signal order in stereo. Every channel
// count (the valve glides once per channel, so the pieces per channel matter) renders the same
// bits in signal order too, with either math.
TEST (VoiceEngine, EveryChannelCountRendersTheSameBitsInSignalOrder)
{
    constexpr int channelCounts[] = {1, 2, 3, 4};
    for (const bool standardFunctions : {false, true})
        for (const int numChannels : channelCounts)
        {
            std::vector<float> rendered[2];
            float glow[2]{};
            for (const bool signalOrder : {false, true})
            {
                const KVFastMath::StandardFunctionsScope math (standardFunctions);
                const KVVoiceEngine::SignalOrderScope order (signalOrder);
                EngineRig rig ([] (KVParameterSnapshot& s) { s.setTubeGain (0.8f); });
                std::vector<float> buffers[4];
                for (; rig.blocks < 60; ++rig.blocks)
                {
                    rig.beginBlock();
                    float* channels[4];
                    for (int c = 0; c < numChannels; ++c)
                    {
                        buffers[c].assign (blockSize, 0.0f);
                        channels[c] = buffers[c].data();
                    }
                    // Two spans, as a MIDI event in the block makes.
                    rig.engine.renderSamples (channels, numChannels, 0, 100);
                    rig.engine.renderSamples (channels, numChannels, 100, blockSize - 100);
                    for (int c = 0; c < numChannels; ++c)
                        rendered[signalOrder].insert (rendered[signalOrder].end(), buffers[c].begin(),
                                                      buffers[c].end());
                }
                glow[signalOrder] = rig.snapshot.tubeGlowLevel.load();
            }
            EXPECT_TRUE (rendered[0] == rendered[1])
                << numChannels << " channels" << (standardFunctions ? ", standard functions" : "");
            EXPECT_EQ (glow[0], glow[1]) << numChannels << " channels";
            ASSERT_GT (*std::max_element (rendered[0].begin(), rendered[0].end()), 0.01f);
        }
}
