// The per-sample render loop of the mono voice: triggers, sample-and-hold, clock,
// envelopes, patch bay, oscillators, noise, mixer, oversampled filter, low-pass gate and
// VCA, then the valve stage for every output channel. It allocates nothing and locks
// nothing; values that stay put for a call are taken out of the settings once.

#include "engine/KVVoiceEngine.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace
{
inline float clampUnit (float x)
{
    return juce::jlimit (0.0f, 1.0f, x);
}
inline float clampBipolar (float x)
{
    return juce::jlimit (-1.0f, 1.0f, x);
}

// The mixer's saturation gives a full-scale input back at full scale.
const float mixerNormaliser = 1.0f / std::tanh (1.15f);

// The filter envelope and its patch term move the cutoff by at most six octaves.
constexpr float maximumCutoffModulation = 6.0f;

// A decay setting under its modulation (+-1 is 16 times longer or shorter), within the
// envelopes' limits.
inline double modulatedDecay (double seconds, float modulation)
{
    return juce::jlimit (0.001, 8.0, seconds * KVFastMath::exp2 (4.0 * modulation));
}

template<std::size_t n>
constexpr bool risesStrictly (const std::array<int, n>& links)
{
    for (std::size_t k = 1; k < n; ++k)
        if (links[k] <= links[k - 1])
            return false;
    return true;
}

// A piece placed after a link the chain does not have would never run.
template<std::size_t n>
constexpr bool withinTheChain (const std::array<int, n>& links)
{
    for (const int link : links)
        if (link < 0 || link >= KVLadderFilter::chainLinks)
            return false;
    return true;
}
} // namespace

// One call of renderSamples: what it reads once, what passes between the pieces of a sample,
// and the pieces themselves. The upstream pieces read and write only the voice's upstream
// objects and `up`, the output pieces only the gate, VCA and valve and `finishing`, so
// either kind can run inside the filter's chain of a neighbouring sample.
struct KVVoiceEngine::RenderPass
{
    // A sample from its triggers to its mixer, in signal order.
    enum class UpstreamPiece
    {
        triggersAndSampleHold,
        clockAndGates,
        vcfAndVcaEnvelopes,
        pitchEnvelopes,
        patchSources,
        patchSums,
        modulatedTargets,
        pitchesAndVco1Frequency,
        vco1Sample,
        hardSyncAndVco2Frequency,
        vco2Sample,
        noiseAndMixer,
        outputValues,
        count
    };
    // A sample's gate, VCA and valve, in signal order.
    enum class OutputPiece
    {
        gateLevel,
        gateAndVca,
        firstValveAmount,
        firstSample,
        secondValveAmount,
        otherSamples,
        count
    };
    static constexpr int upstreamPieces = static_cast<int> (UpstreamPiece::count);
    static constexpr int outputPieces = static_cast<int> (OutputPiece::count);

    // The link of the filter's chain after which each piece runs, in the pieces' order.
    static constexpr std::array<int, upstreamPieces> upstreamLinks{1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 15, 16, 18};
    static constexpr std::array<int, outputPieces> outputLinks{0, 4, 8, 12, 14, 17};
    // A table with a piece left out fails the first check too (its missing links are 0).
    static_assert (risesStrictly (upstreamLinks) && risesStrictly (outputLinks),
                   "each kind of piece runs in its order, one piece per link");
    static_assert (withinTheChain (upstreamLinks) && withinTheChain (outputLinks),
                   "every piece runs after a link of the filter's chain");

    using Piece = void (RenderPass::*)() noexcept;
    // Every piece by its name: a piece without a case has no function, which run () refuses.
    // clang-format off
    static constexpr Piece functionOf (UpstreamPiece piece) noexcept
    {
        switch (piece)
        {
        case UpstreamPiece::triggersAndSampleHold: return &RenderPass::triggersAndSampleHold;
        case UpstreamPiece::clockAndGates: return &RenderPass::clockAndGates;
        case UpstreamPiece::vcfAndVcaEnvelopes: return &RenderPass::vcfAndVcaEnvelopes;
        case UpstreamPiece::pitchEnvelopes: return &RenderPass::pitchEnvelopes;
        case UpstreamPiece::patchSources: return &RenderPass::patchSources;
        case UpstreamPiece::patchSums: return &RenderPass::patchSums;
        case UpstreamPiece::modulatedTargets: return &RenderPass::modulatedTargets;
        case UpstreamPiece::pitchesAndVco1Frequency: return &RenderPass::pitchesAndVco1Frequency;
        case UpstreamPiece::vco1Sample: return &RenderPass::vco1Sample;
        case UpstreamPiece::hardSyncAndVco2Frequency: return &RenderPass::hardSyncAndVco2Frequency;
        case UpstreamPiece::vco2Sample: return &RenderPass::vco2Sample;
        case UpstreamPiece::noiseAndMixer: return &RenderPass::noiseAndMixer;
        case UpstreamPiece::outputValues: return &RenderPass::outputValues;
        case UpstreamPiece::count: break;
        }
        return nullptr;
    }
    static constexpr Piece functionOf (OutputPiece piece) noexcept
    {
        switch (piece)
        {
        case OutputPiece::gateLevel: return &RenderPass::gateLevel;
        case OutputPiece::gateAndVca: return &RenderPass::gateAndVca;
        case OutputPiece::firstValveAmount: return &RenderPass::firstValveAmount;
        case OutputPiece::firstSample: return &RenderPass::firstSample;
        case OutputPiece::secondValveAmount: return &RenderPass::secondValveAmount;
        case OutputPiece::otherSamples: return &RenderPass::otherSamples;
        case OutputPiece::count: break;
        }
        return nullptr;
    }
    // clang-format on

    // What a sample's gate, VCA and valve take from the rest of the sample.
    struct OutputValues
    {
        int s = 0;
        float filtered = 0.0f, vcaEnvelope = 0.0f;
        double vcaDecay = 0.0;
        float velocityCurve = 0.0f, hitLevel = 0.0f, levelScale = 0.0f, valveAmount = 0.0f;
        float x = 0.0f; // the VCA's output, between the pieces
    };
    // What the upstream part of a sample hands on to the filter.
    struct FilterInput
    {
        double mix = 0.0;
        double cutoffModulation = 0.0, resonance = 0.0, drive = 0.0;
        OutputValues output;
    };
    // The values that pass between the upstream pieces of one sample.
    struct UpstreamValues
    {
        int i = 0;
        float vcfEnvelope = 0.0f, vcaEnvelope = 0.0f, pitchEnvelope1 = 0.0f, pitchEnvelope2 = 0.0f;
        KVPatchSourceInputs sources;
        KVPatchDestinationValues d; // the sums no cable reaches stay 0
        double ratio1 = 1.0, ratio2 = 1.0;
        KVOscillatorOutput out1, out2;
        float valveAmount = 0.0f;
        FilterInput result;
    };

    using D = KVPatchDestination;

    KVVoiceEngine& voice;
    float* const* const channels;
    const int numChannels, startSample;

    // The modulation multiplies the decay settings before the envelopes' limits apply.
    KVEnvelopeGenerator* const decayEnvelopes[4];
    const double decayBases[4];
    // With no cable that connects a source to a destination every sum is 0.
    const KVPatchRouting routing;
    const bool anyCable;

    // Read once per call, after its requests.
    double bpm = 0.0;
    bool loop1 = false, loop2 = false;
    int loopLength1 = 0, loopLength2 = 0;
    bool freeRunning = false;
    double freeTempo = 0.0;
    float tune1 = 0.0f, tune2 = 0.0f;
    int root = 0, mode = 0, pitchRouting = 0, hardSyncSetting = 0, material = 0, note = 0;

    UpstreamValues up;      // the sample the upstream pieces work on
    OutputValues finishing; // the sample the output pieces work on
    bool upstreamAhead = false, outputPending = false;
    float glowPeak = 0.0f;
    // The velocity curve's power, kept while the step velocity and its modulation stay put.
    float curveModulation = 0.0f, curveStepVelocity = -1.0f, velocityCurve = 0.0f;

    // Starts the call: the per-call targets and times, then the requests, in this order.
    RenderPass (KVVoiceEngine& v, float* const* outputChannels, int channelCount, int firstSample) noexcept
        : voice (v)
        , channels (outputChannels)
        , numChannels (channelCount)
        , startSample (firstSample)
        , decayEnvelopes{&v.vco1PitchEnvelope, &v.vco2PitchEnvelope, &v.vcfEnvelope, &v.vcaEnvelope}
        , decayBases{v.settings.vco1PitchEgDecay, v.settings.vco2PitchEgDecay, v.settings.vcfDecay, v.settings.vcaDecay}
        , routing (v.settings.patchCables)
        , anyCable (!routing.isEmpty())
    {
        const auto& settings = v.settings;
        v.vco1.waveform = settings.vco1Wave;
        v.vco2.waveform = settings.vco2Wave;

        v.selectSequencerStep (v.currentStep);

        v.vco1LevelSmoother.setTargetValue (settings.vco1Main.value);
        v.vco2LevelSmoother.setTargetValue (settings.vco2Main.value);
        v.noiseLevelSmoother.setTargetValue (settings.noiseLevel.value);
        v.vco1PitchEgAmountSmoother.setTargetValue (settings.vco1PitchEgAmount);
        v.vco2PitchEgAmountSmoother.setTargetValue (settings.vco2PitchEgAmount);
        v.fmAmountSmoother.setTargetValue (settings.fmAmount);
        v.masterVolumeSmoother.setTargetValue (settings.masterVolume);
        v.lpgBlendSmoother.setTargetValue (settings.vcaLpgBlend);

        // Resonance, drive and the valve amount are set per sample, with their modulation.
        v.ladderFilter.targetCutoff = settings.filterCutoff;

        v.vcfEnvelope.attackTime = attackSeconds (settings.vcfAttack);
        v.vcaEnvelope.attackTime = attackSeconds (settings.vcaAttack);

        // The first sample of the call keeps the modulation the previous sample left, so a
        // call boundary does not change the decay.
        for (int e = 0; e < 4; ++e)
            decayEnvelopes[e]->decayTime = modulatedDecay (decayBases[e], v.lastDecayModulation[e]);

        if (v.shared.sequencerRestartRequest.exchange (false))
            v.restartSequencer (startSample);

        const bool advance1 = v.shared.seqAdvanceRequest[0].exchange (false);
        const bool advance2 = v.shared.seqAdvanceRequest[1].exchange (false);
        if (advance1 || advance2)
            v.advanceSequencerManually (advance1, advance2);

        bpm = v.effectiveBpm;
        v.sampleHold1.setUpCall ({settings.shRate, settings.shSync, settings.shSlew}, bpm);
        v.sampleHold2.setUpCall ({settings.sh2Rate, settings.sh2Sync, settings.sh2Slew}, bpm);
        v.sampleHold1.consumeRequests ([&v] { return v.shared.shLoop.load(); });
        v.sampleHold2.consumeRequests ([&v] { return v.shared.sh2Loop.load(); });
        loop1 = v.shared.shLoop.load();
        loop2 = v.shared.sh2Loop.load();
        loopLength1 = v.shared.shLoopLength.load();
        loopLength2 = v.shared.sh2LoopLength.load();

        const bool syncedToHost = v.shared.dawSync.load();
        freeRunning = syncedToHost ? v.hostIsPlaying : settings.manualPlay;
        freeTempo = syncedToHost ? v.effectiveBpm : (double)settings.manualTempo;
        tune1 = settings.vco1Tune;
        tune2 = settings.vco2Tune;
        root = settings.scaleRoot;
        mode = settings.quantizeMode;
        pitchRouting = settings.seqPitchMod;
        hardSyncSetting = settings.hardSync;
        material = settings.lpgMaterial;
        note = pitchNoteNumber (v.heldNote, v.noteFrequency);
    }

    template<auto piece>
    void run() noexcept
    {
        constexpr Piece function = functionOf (piece);
        static_assert (function != nullptr, "every piece is named in the switch of functionOf");
        (this->*function)();
    }

    // The whole upstream part of sample i.
    void runUpstream (int i) noexcept
    {
        up.i = i;
        forEachIndex<upstreamPieces> ([this] (auto piece) { run<static_cast<UpstreamPiece> (piece.value)>(); });
    }

    // The filter on the sample the upstream part last finished; between the links of its
    // chain the output pieces of the sample before it run, and with upstreamOfNext the
    // upstream pieces of sample i + 1.
    void runFilter (int i, bool upstreamOfNext) noexcept
    {
        const FilterInput input = up.result;
        upstreamAhead = upstreamOfNext;
        up.i = i + 1;

        auto& filter = voice.ladderFilter;
        filter.cutoffModulation = input.cutoffModulation;
        filter.targetResonance = input.resonance;
        filter.targetDrive = input.drive;
        filter.smoothParameters();
        const float filtered = (float)filter.processHostSample (input.mix, [this] (auto link) { fillLink (link); });

        finishing = input.output;
        finishing.filtered = filtered;
        outputPending = true;
    }

    template<typename Link>
    void fillLink (Link) noexcept
    {
        forEachIndex<outputPieces> (
            [this] (auto piece)
            {
                if constexpr (outputLinks[piece] == Link::value)
                    if (outputPending)
                        run<static_cast<OutputPiece> (piece.value)>();
            });
        forEachIndex<upstreamPieces> (
            [this] (auto piece)
            {
                if constexpr (upstreamLinks[piece] == Link::value)
                    if (upstreamAhead)
                        run<static_cast<UpstreamPiece> (piece.value)>();
            });
    }

    // The output stage of the last sample, which no later filter runs carry.
    void finishLastSample() noexcept
    {
        if (outputPending)
            forEachIndex<outputPieces> ([this] (auto piece) { run<static_cast<OutputPiece> (piece.value)>(); });
    }

    // The same output stage whole, in plain signal order (tests only): the reference for the
    // pieces.
    void finishPlainly() noexcept
    {
        const auto& o = finishing;
        amplify (voice.lowPassGate.processSample (o.filtered, o.vcaEnvelope, o.vcaDecay, material));
        for (int k = 0; k < numChannels; ++k)
            writeSample (k, voice.tubeStage.processSample (o.x, k));
        outputPending = false;
    }

    void publishDisplayValues() noexcept
    {
        voice.sampleHold1.publishDisplayValue();
        voice.sampleHold2.publishDisplayValue();

        const float glow = std::sqrt (clampUnit (glowPeak));
        if (glow > 0.0f)
            voice.shared.tubeGlowLevel.exchange (std::max (glow, voice.shared.tubeGlowLevel.load()));
    }

    void triggersAndSampleHold() noexcept
    {
        voice.tickTriggerQueue (bpm);
        voice.sampleHold1.processSample (loop1, loopLength1);
        voice.sampleHold2.processSample (loop2, loopLength2);
    }

    void clockAndGates() noexcept
    {
        // A stopped host with a position holds the clock still, and so does a stopped free
        // clock (its tick reports nothing).
        if (!voice.hostPositionValid)
        {
            if (freeRunning)
                voice.countPulses (voice.rhythmClock.tickFree (true, freeTempo, KVRhythmClock::fixedDivisions,
                                                               KVRhythmClock::fixedToSeq1, KVRhythmClock::fixedToSeq2));
        }
        else if (voice.hostIsPlaying)
        {
            voice.followHostClock ((startSample + up.i) * voice.ppqPerSample + voice.blockStartPpq);
        }
        voice.tickRatchet();
        voice.tickTriggerGate();
    }

    void vcfAndVcaEnvelopes() noexcept
    {
        up.vcfEnvelope = voice.vcfEnvelope.getNextSample();
        up.vcaEnvelope = voice.vcaEnvelope.getNextSample();
    }

    void pitchEnvelopes() noexcept
    {
        up.pitchEnvelope1 = voice.vco1PitchEnvelope.getNextSample();
        up.pitchEnvelope2 = voice.vco2PitchEnvelope.getNextSample();
    }

    void patchSources() noexcept
    {
        if (anyCable)
            up.sources = voice.patchSourceInputs();
    }

    void patchSums() noexcept
    {
        if (anyCable)
            routing.evaluate (up.d, [this] (int source) { return patchSourceValue (up.sources, source); });
    }

    void modulatedTargets() noexcept
    {
        const auto& d = up.d;
        // Decay modulation takes effect from the next sample; the exp2 runs only when a
        // modulation sum moved.
        const float decayModulation[4] = {d[D::vco1EnvelopeDecay], d[D::vco2EnvelopeDecay], d[D::vcfDecay],
                                          d[D::vcaDecay]};
        for (int e = 0; e < 4; ++e)
        {
            if (decayModulation[e] != voice.lastDecayModulation[e])
            {
                voice.lastDecayModulation[e] = decayModulation[e];
                decayEnvelopes[e]->decayTime = modulatedDecay (decayBases[e], decayModulation[e]);
            }
        }

        const auto& settings = voice.settings;
        auto& result = up.result;
        result.cutoffModulation = juce::jlimit (
            -maximumCutoffModulation, maximumCutoffModulation,
            5.0f * up.vcfEnvelope * settings.vcfEgAmount.plus (d[D::vcfEnvelopeAmount]) + 5.0f * d[D::filterCutoff]);
        result.resonance = settings.filterResonance.plus (0.85f * d[D::filterResonance]);
        result.drive = settings.filterDrive.plus (2.5f * d[D::filterDrive]);
        up.valveAmount = settings.tubeGain.plus (d[D::tubeGain]);
    }

    void pitchesAndVco1Frequency() noexcept
    {
        const auto& d = up.d;
        // The step's Pitch Step modulation goes through the quantizer, the rest not.
        const float pitchStep = 12.0f * d.pitchStepSum (voice.currentStep);
        const float pitchStep1 = pitchRouting <= 0 ? pitchStep : 0.0f;
        const float pitchStep2 = pitchRouting == 1 ? 0.0f : pitchStep;
        up.ratio1 = voice.pitchQuantizer[0].ratio (note, tune1 + voice.seqPitchOffset[0] + pitchStep1, root, mode);
        up.ratio2 = voice.pitchQuantizer[1].ratio (note, tune2 + voice.seqPitchOffset[1] + pitchStep2, root, mode);

        KVPitchModulation pitch1;
        pitch1.glide = voice.stepTrigger.glide[0].getNextValue();
        pitch1.envelopeAmount = voice.vco1PitchEgAmountSmoother.getNextValue() + d[D::vco1PitchEnvelopeAmount];
        pitch1.envelope = up.pitchEnvelope1;
        pitch1.pitchModulation = d[D::vco1Pitch];
        voice.vco1.baseFrequency = modulatedOscillatorFrequency (voice.noteFrequency, up.ratio1, pitch1);
    }

    void vco1Sample() noexcept { up.out1 = voice.vco1.generateSample(); }

    void hardSyncAndVco2Frequency() noexcept
    {
        const auto& d = up.d;
        if (up.out1.wrapped && hardSyncActive (hardSyncSetting, d[D::hardSync]))
            voice.vco2.mainPhase = 0.0;

        KVPitchModulation pitch2;
        pitch2.fmAmount = voice.fmAmountSmoother.getNextValue() + d[D::fmAmount];
        pitch2.fmInput = up.out1.main;
        pitch2.envelopeAmount = voice.vco2PitchEgAmountSmoother.getNextValue() + d[D::vco2PitchEnvelopeAmount];
        pitch2.envelope = up.pitchEnvelope2;
        pitch2.pitchModulation = d[D::vco2Pitch];
        pitch2.glide = voice.stepTrigger.glide[1].getNextValue();
        voice.vco2.baseFrequency = modulatedOscillatorFrequency (voice.noteFrequency, up.ratio2, pitch2);
    }

    void vco2Sample() noexcept
    {
        up.out2 = voice.vco2.generateSample();
        voice.lastVco1Sample = clampBipolar (up.out1.main);
        voice.lastVco2Sample = clampBipolar (up.out2.main);
    }

    void noiseAndMixer() noexcept
    {
        const auto& d = up.d;
        const auto& settings = voice.settings;
        const float vco1Level = settings.vco1Main.limit (voice.vco1LevelSmoother.getNextValue() + d[D::vco1Level]);
        const float vco2Level = settings.vco2Main.limit (voice.vco2LevelSmoother.getNextValue() + d[D::vco2Level]);
        const float noiseLevel = settings.noiseLevel.limit (voice.noiseLevelSmoother.getNextValue() + d[D::noiseLevel]);

        voice.noiseRngState = xorshift32 (voice.noiseRngState);
        const float white = (float)(voice.noiseRngState / 4294967295.0 * 2.0 - 1.0);
        voice.noiseLowpass += (white - voice.noiseLowpass) * 0.42;
        const float noise = (float)(0.84 * white + 0.16 * voice.noiseLowpass);
        voice.lastNoiseSample = clampBipolar (noise);

        up.result.mix =
            KVFastMath::tanh (
                ((vco2Level * up.out2.main + vco1Level * up.out1.main) * 0.68f + noiseLevel * noise * 0.44f) * 1.15f) *
            mixerNormaliser * 0.82f;
    }

    void outputValues() noexcept
    {
        const auto& d = up.d;
        const float velocityModulation = d.velocityStepSum (voice.currentStep);
        if (!(velocityModulation == curveModulation && voice.stepVelocity == curveStepVelocity))
        {
            curveModulation = velocityModulation;
            curveStepVelocity = voice.stepVelocity;
            velocityCurve = KVLowPassGate::velocityCurve (velocityModulation, voice.stepVelocity);
        }
        up.result.output = {startSample + up.i,
                            0.0f,
                            up.vcaEnvelope,
                            voice.vcaEnvelope.decayTime,
                            velocityCurve,
                            voice.hitLevel,
                            juce::jlimit (0.0f, 2.0f, 1.0f + d[D::masterVolume]),
                            up.valveAmount};
    }

    void gateLevel() noexcept { voice.lowPassGate.advanceLevel (finishing.vcaEnvelope, finishing.vcaDecay, material); }

    void gateAndVca() noexcept { amplify (voice.lowPassGate.filterSample (finishing.filtered, material)); }

    // The valve's amount glides once per channel, before the channel's sample: the first two
    // channels in two pieces each, any further ones whole.
    void firstValveAmount() noexcept
    {
        if (numChannels > 0)
            voice.tubeStage.advanceAmount();
    }

    void firstSample() noexcept
    {
        if (numChannels > 0)
            writeSample (0, voice.tubeStage.shapeSample (finishing.x, 0));
    }

    void secondValveAmount() noexcept
    {
        if (numChannels > 1)
            voice.tubeStage.advanceAmount();
    }

    void otherSamples() noexcept
    {
        for (int k = 1; k < numChannels; ++k)
        {
            if (k > 1)
                voice.tubeStage.advanceAmount();
            writeSample (k, voice.tubeStage.shapeSample (finishing.x, k));
        }
    }

    // The VCA's output from the gate's, and the valve's target amount.
    void amplify (float gate) noexcept
    {
        auto& o = finishing;
        const float amp = KVLowPassGate::blend (gate, o.filtered, o.vcaEnvelope, voice.lpgBlendSmoother.getNextValue());
        o.x = amp * o.velocityCurve * o.hitLevel * voice.velocitySmoother.getNextValue() * 0.44f *
              voice.masterVolumeSmoother.getNextValue() * o.levelScale;
        voice.tubeStage.targetAmount = o.valveAmount;
    }

    // The glow's square root is monotonic, so it is taken once for the call's peak.
    void writeSample (int k, float sample) noexcept
    {
        glowPeak = std::max (glowPeak, std::abs (sample) * finishing.valveAmount * 2.4f);
        channels[k][finishing.s] = sample;
    }
};

void KVVoiceEngine::renderSamples (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    RenderPass pass (*this, channels, numChannels, startSample);

    // The filter's serial chain leaves the processor waiting on its divisions most of the
    // time. The rest of the voice does not depend on the filter, so it fills those waits: while
    // the filter runs sample i, the upstream pieces of sample i + 1 and the output pieces of
    // sample i - 1 run between its links, one small piece per link (the pass's link tables).
    // Where a piece runs is the only thing that differs from plain signal order (tests render
    // both and compare the bits).
    const bool inSignalOrder = renderInSignalOrder;
    if (!inSignalOrder)
        pass.runUpstream (0);
    for (int i = 0; i < numSamples; ++i)
    {
        if (inSignalOrder)
            pass.runUpstream (i);
        pass.runFilter (i, !inSignalOrder && i + 1 < numSamples);
        if (inSignalOrder)
            pass.finishPlainly();
    }
    pass.finishLastSample();

    pass.publishDisplayValues();
}
