// The per-sample render loop of the mono voice: triggers, sample-and-hold, clock,
// envelopes, patch bay, oscillators, noise, mixer, oversampled filter, low-pass gate and
// VCA, then the valve stage for every output channel. It allocates nothing and locks
// nothing; values that stay put for a call are taken out of the settings once.

#include "engine/KVVoiceEngine.h"

#include <cmath>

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

// The links of the filter's chain after which the pieces of the neighbouring samples run (see
// renderSamples): the six output pieces of the previous sample and the thirteen upstream
// pieces of the next one, each list in its pieces' order.
constexpr int outputPieces = 6, upstreamPieces = 13;
constexpr int outputLinks[outputPieces] = {0, 4, 8, 12, 14, 17};
constexpr int upstreamLinks[upstreamPieces] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 15, 16, 18};
// A piece placed after a link the chain does not have would never run.
static_assert (outputLinks[outputPieces - 1] < KVLadderFilter::chainLinks &&
               upstreamLinks[upstreamPieces - 1] < KVLadderFilter::chainLinks);

// The filter envelope and its patch term move the cutoff by at most six octaves.
constexpr float maximumCutoffModulation = 6.0f;

// A decay setting under its modulation (+-1 is 16 times longer or shorter), within the
// envelopes' limits.
inline double modulatedDecay (double seconds, float modulation)
{
    return juce::jlimit (0.001, 8.0, seconds * KVFastMath::exp2 (4.0 * modulation));
}
} // namespace

void KVVoiceEngine::renderSamples (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    vco1.waveform = settings.vco1Wave;
    vco2.waveform = settings.vco2Wave;

    selectSequencerStep (currentStep);

    vco1LevelSmoother.setTargetValue (settings.vco1Level.value);
    vco2LevelSmoother.setTargetValue (settings.vco2Level.value);
    noiseLevelSmoother.setTargetValue (settings.noiseLevel.value);
    vco1PitchEgAmountSmoother.setTargetValue (settings.vco1PitchEgAmount);
    vco2PitchEgAmountSmoother.setTargetValue (settings.vco2PitchEgAmount);
    fmAmountSmoother.setTargetValue (settings.fmAmount);
    masterVolumeSmoother.setTargetValue (settings.masterVolume);
    lpgBlendSmoother.setTargetValue (settings.vcaLpgBlend);

    // Resonance, drive and the valve amount are set per sample, with their modulation.
    ladderFilter.targetCutoff = settings.filterCutoff;

    vcfEnvelope.attackTime = attackSeconds (settings.vcfAttack);
    vcaEnvelope.attackTime = attackSeconds (settings.vcaAttack);

    // The modulation multiplies the decay settings before the envelopes' limits apply.
    // The first sample of the call keeps the modulation the previous sample left, so a
    // call boundary does not change the decay.
    KVEnvelopeGenerator* const decayEnvelopes[4] = {&vco1PitchEnvelope, &vco2PitchEnvelope, &vcfEnvelope, &vcaEnvelope};
    const double decayBases[4] = {settings.vco1PitchEgDecay, settings.vco2PitchEgDecay, settings.vcfDecay,
                                  settings.vcaDecay};
    for (int e = 0; e < 4; ++e)
        decayEnvelopes[e]->decayTime = modulatedDecay (decayBases[e], lastDecayModulation[e]);

    // With no cable that connects a source to a destination every sum is 0.
    const KVPatchRouting routing (settings.patchCables);
    const bool anyCable = !routing.isEmpty();

    if (shared.sequencerRestartRequest.exchange (false))
        restartSequencer (startSample);

    const bool advance1 = shared.seqAdvanceRequest[0].exchange (false);
    const bool advance2 = shared.seqAdvanceRequest[1].exchange (false);
    if (advance1 || advance2)
        advanceSequencerManually (advance1, advance2);

    const double bpm = effectiveBpm;
    sampleHold1.setUpCall (settings.sampleHold[0], bpm);
    sampleHold2.setUpCall (settings.sampleHold[1], bpm);
    sampleHold1.consumeRequests ([this] { return shared.shLoop.load(); });
    sampleHold2.consumeRequests ([this] { return shared.sh2Loop.load(); });
    const bool loop1 = shared.shLoop.load(), loop2 = shared.sh2Loop.load();
    const int loopLength1 = shared.shLoopLength.load(), loopLength2 = shared.sh2LoopLength.load();

    const float mixerNormaliser = 1.0f / std::tanh (1.15f);

    // Settings read once per call.
    const bool syncedToHost = shared.dawSync.load();
    const bool freeRunning = syncedToHost ? hostIsPlaying : settings.manualPlay;
    const double freeTempo = syncedToHost ? effectiveBpm : (double)settings.manualTempo;
    const float tune1 = settings.vco1Tune, tune2 = settings.vco2Tune;
    const int root = settings.scaleRoot, mode = settings.quantizeMode;
    const int pitchRouting = settings.seqPitchMod;
    const int hardSyncSetting = settings.hardSync;
    const int material = settings.lpgMaterial;
    const int note = pitchNoteNumber (heldNote, noteFrequency);

    float glowPeak = 0.0f;
    // The velocity curve's power, kept while the step velocity and its modulation stay put.
    float curveModulation = 0.0f, curveStepVelocity = -1.0f, velocityCurve = 0.0f;

    // What a sample's gate, VCA and valve take from the rest of the sample.
    struct OutputStage
    {
        int s = 0;
        float filtered = 0.0f, vcaEnvelope = 0.0f;
        double vcaDecay = 0.0;
        float velocityCurve = 0.0f, hitLevel = 0.0f, levelScale = 0.0f, valveAmount = 0.0f;
        float x = 0.0f; // the VCA's output, between the pieces
    };
    // What the upstream part of a sample (triggers through mixer) hands on to the filter.
    struct FilterInput
    {
        double mix = 0.0;
        double cutoffModulation = 0.0, resonance = 0.0, drive = 0.0;
        OutputStage output;
    };
    // The values that pass between the upstream pieces of one sample.
    struct Upstream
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

    // The upstream part of a sample in thirteen pieces, in signal order; each reads and writes
    // only the voice's upstream objects and `up`, never the filter or the output stage.
    Upstream up;
    const auto runUpstream = [&] (auto piece)
    {
        using D = KVPatchDestination;
        auto& d = up.d;
        auto& result = up.result;
        const int s = startSample + up.i;
        switch (decltype (piece)::value)
        {
        case 0:
            tickTriggerQueue (bpm);
            sampleHold1.processSample (loop1, loopLength1);
            sampleHold2.processSample (loop2, loopLength2);
            break;
        case 1:
            // A stopped host with a position holds the clock still, and so does a stopped free
            // clock (its tick reports nothing).
            if (!hostPositionValid)
            {
                if (freeRunning)
                    countPulses (rhythmClock.tickFree (true, freeTempo, KVRhythmClock::fixedDivisions,
                                                       KVRhythmClock::fixedToSeq1, KVRhythmClock::fixedToSeq2));
            }
            else if (hostIsPlaying)
            {
                followHostClock (s * ppqPerSample + blockStartPpq);
            }
            tickRatchet();
            tickTriggerGate();
            break;
        case 2:
            up.vcfEnvelope = vcfEnvelope.getNextSample();
            up.vcaEnvelope = vcaEnvelope.getNextSample();
            break;
        case 3:
            up.pitchEnvelope1 = vco1PitchEnvelope.getNextSample();
            up.pitchEnvelope2 = vco2PitchEnvelope.getNextSample();
            break;
        case 4:
            if (anyCable)
                up.sources = patchSourceInputs();
            break;
        case 5:
            if (anyCable)
                routing.evaluate (d, [&] (int source) { return patchSourceValue (up.sources, source); });
            break;
        case 6:
        {
            // Decay modulation takes effect from the next sample; the exp2 runs only when a
            // modulation sum moved.
            const float decayModulation[4] = {d[D::vco1EnvelopeDecay], d[D::vco2EnvelopeDecay], d[D::vcfDecay],
                                              d[D::vcaDecay]};
            for (int e = 0; e < 4; ++e)
            {
                if (decayModulation[e] != lastDecayModulation[e])
                {
                    lastDecayModulation[e] = decayModulation[e];
                    decayEnvelopes[e]->decayTime = modulatedDecay (decayBases[e], decayModulation[e]);
                }
            }

            result.cutoffModulation =
                juce::jlimit (-maximumCutoffModulation, maximumCutoffModulation,
                              5.0f * up.vcfEnvelope * settings.vcfEgAmount.plus (d[D::vcfEnvelopeAmount]) +
                                  5.0f * d[D::filterCutoff]);
            result.resonance = settings.filterResonance.plus (0.85f * d[D::filterResonance]);
            result.drive = settings.filterDrive.plus (2.5f * d[D::filterDrive]);
            up.valveAmount = settings.tubeGain.plus (d[D::tubeGain]);
            break;
        }
        case 7:
        {
            // Pitch: the step's Pitch Step modulation goes through the quantizer, the rest not.
            const float pitchStep = 12.0f * d.pitchStepSum (currentStep);
            const float pitchStep1 = pitchRouting <= 0 ? pitchStep : 0.0f;
            const float pitchStep2 = pitchRouting == 1 ? 0.0f : pitchStep;
            up.ratio1 = pitchQuantizer[0].ratio (note, tune1 + seqPitchOffset[0] + pitchStep1, root, mode);
            up.ratio2 = pitchQuantizer[1].ratio (note, tune2 + seqPitchOffset[1] + pitchStep2, root, mode);

            KVPitchModulation pitch1;
            pitch1.glide = stepTrigger.glide[0].getNextValue();
            pitch1.envelopeAmount = vco1PitchEgAmountSmoother.getNextValue() + d[D::vco1PitchEnvelopeAmount];
            pitch1.envelope = up.pitchEnvelope1;
            pitch1.pitchModulation = d[D::vco1Pitch];
            vco1.baseFrequency = modulatedOscillatorFrequency (noteFrequency, up.ratio1, pitch1);
            break;
        }
        case 8:
            up.out1 = vco1.generateSample();
            break;
        case 9:
        {
            if (up.out1.wrapped && hardSyncActive (hardSyncSetting, d[D::hardSync]))
                vco2.mainPhase = 0.0;

            KVPitchModulation pitch2;
            pitch2.fmAmount = fmAmountSmoother.getNextValue() + d[D::fmAmount];
            pitch2.fmInput = up.out1.main;
            pitch2.envelopeAmount = vco2PitchEgAmountSmoother.getNextValue() + d[D::vco2PitchEnvelopeAmount];
            pitch2.envelope = up.pitchEnvelope2;
            pitch2.pitchModulation = d[D::vco2Pitch];
            pitch2.glide = stepTrigger.glide[1].getNextValue();
            vco2.baseFrequency = modulatedOscillatorFrequency (noteFrequency, up.ratio2, pitch2);
            break;
        }
        case 10:
            up.out2 = vco2.generateSample();
            lastVco1Sample = clampBipolar (up.out1.main);
            lastVco2Sample = clampBipolar (up.out2.main);
            break;
        case 11:
        {
            const float vco1Level = settings.vco1Level.limit (vco1LevelSmoother.getNextValue() + d[D::vco1Level]);
            const float vco2Level = settings.vco2Level.limit (vco2LevelSmoother.getNextValue() + d[D::vco2Level]);
            const float noiseLevel = settings.noiseLevel.limit (noiseLevelSmoother.getNextValue() + d[D::noiseLevel]);

            noiseRngState = xorshift32 (noiseRngState);
            const float white = (float)(noiseRngState / 4294967295.0 * 2.0 - 1.0);
            noiseLowpass += (white - noiseLowpass) * 0.42;
            const float noise = (float)(0.84 * white + 0.16 * noiseLowpass);
            lastNoiseSample = clampBipolar (noise);

            result.mix = KVFastMath::tanh (((vco2Level * up.out2.main + vco1Level * up.out1.main) * 0.68f +
                                            noiseLevel * noise * 0.44f) *
                                           1.15f) *
                         mixerNormaliser * 0.82f;
            break;
        }
        default:
        {
            const float velocityModulation = d.velocityStepSum (currentStep);
            if (!(velocityModulation == curveModulation && stepVelocity == curveStepVelocity))
            {
                curveModulation = velocityModulation;
                curveStepVelocity = stepVelocity;
                velocityCurve = KVLowPassGate::velocityCurve (velocityModulation, stepVelocity);
            }
            result.output = {s,
                             0.0f,
                             up.vcaEnvelope,
                             vcaEnvelope.decayTime,
                             velocityCurve,
                             hitLevel,
                             juce::jlimit (0.0f, 2.0f, 1.0f + d[D::masterVolume]),
                             up.valveAmount};
            break;
        }
        }
    };

    // The gate, VCA and valve of a sample in six pieces: the gate's level, the gate and VCA,
    // then per channel pair (the first channel, the others) the valve's amount and its samples.
    OutputStage finishing;
    // The glow's square root is monotonic, so it is taken once for the call's peak.
    const auto writeSample = [&] (int k, float sample)
    {
        glowPeak = std::max (glowPeak, std::abs (sample) * finishing.valveAmount * 2.4f);
        channels[k][finishing.s] = sample;
    };
    const auto runOutputStage = [&] (auto piece)
    {
        auto& o = finishing;
        if constexpr (piece == 0)
        {
            lowPassGate.advanceLevel (o.vcaEnvelope, o.vcaDecay, material);
        }
        else if constexpr (piece == 1)
        {
            const float gate = lowPassGate.filterSample (o.filtered, material);
            const float amp = KVLowPassGate::blend (gate, o.filtered, o.vcaEnvelope, lpgBlendSmoother.getNextValue());
            o.x = amp * o.velocityCurve * o.hitLevel * velocitySmoother.getNextValue() * 0.44f *
                  masterVolumeSmoother.getNextValue() * o.levelScale;
            tubeStage.targetAmount = o.valveAmount;
        }
        else
        {
            // The valve's amount glides once per channel, before the channel's sample: the
            // first two channels in two pieces each, any further ones whole.
            const int channel = piece < 4 ? 0 : 1;
            if (channel >= numChannels)
                return;
            if constexpr (piece % 2 == 0)
            {
                tubeStage.advanceAmount();
                return;
            }
            for (int k = channel; k < (channel == 0 ? 1 : numChannels); ++k)
            {
                if (k > channel)
                    tubeStage.advanceAmount();
                writeSample (k, tubeStage.shapeSample (o.x, k));
            }
        }
    };

    // The same output stage whole, in plain signal order (tests only): the reference for the
    // pieces.
    const auto finishPlainly = [&]
    {
        auto& o = finishing;
        const float gate = lowPassGate.processSample (o.filtered, o.vcaEnvelope, o.vcaDecay, material);
        const float amp = KVLowPassGate::blend (gate, o.filtered, o.vcaEnvelope, lpgBlendSmoother.getNextValue());
        const float x = amp * o.velocityCurve * o.hitLevel * velocitySmoother.getNextValue() * 0.44f *
                        masterVolumeSmoother.getNextValue() * o.levelScale;
        tubeStage.targetAmount = o.valveAmount;
        for (int k = 0; k < numChannels; ++k)
            writeSample (k, tubeStage.processSample (x, k));
    };

    // The filter's serial chain leaves the processor waiting on its divisions most of the
    // time. The rest of the voice does not depend on the filter, so it fills those waits: while
    // the filter runs sample i, the upstream pieces of sample i + 1 and the output pieces of
    // sample i - 1 run between its links, one small piece per link. Where a piece runs is the
    // only thing that differs from plain signal order (tests render both and compare the bits).
    // The tables at the top give the link after which each piece runs.
    const bool inSignalOrder = renderInSignalOrder;
    bool outputPending = false, upstreamAhead = false;
    const auto fillLink = [&] (auto link)
    {
        forEachIndex<outputPieces> (
            [&] (auto piece)
            {
                if constexpr (outputLinks[piece] == link)
                    if (outputPending)
                        runOutputStage (piece);
            });
        forEachIndex<upstreamPieces> (
            [&] (auto piece)
            {
                if constexpr (upstreamLinks[piece] == link)
                    if (upstreamAhead)
                        runUpstream (piece);
            });
    };
    const auto runUpstreamOf = [&] (int i)
    {
        up.i = i;
        forEachIndex<upstreamPieces> (runUpstream);
    };

    if (!inSignalOrder)
        runUpstreamOf (0);
    for (int i = 0; i < numSamples; ++i)
    {
        if (inSignalOrder)
            runUpstreamOf (i);
        const FilterInput input = up.result;
        upstreamAhead = !inSignalOrder && i + 1 < numSamples;
        up.i = i + 1;

        ladderFilter.cutoffModulation = input.cutoffModulation;
        ladderFilter.targetResonance = input.resonance;
        ladderFilter.targetDrive = input.drive;
        ladderFilter.smoothParameters();
        const float filtered = (float)ladderFilter.processHostSample (input.mix, fillLink);

        finishing = input.output;
        finishing.filtered = filtered;
        outputPending = true;
        if (inSignalOrder)
        {
            finishPlainly();
            outputPending = false;
        }
    }

    if (outputPending)
        forEachIndex<outputPieces> (runOutputStage);

    sampleHold1.publishDisplayValue();
    sampleHold2.publishDisplayValue();

    const float glow = std::sqrt (clampUnit (glowPeak));
    if (glow > 0.0f)
        shared.tubeGlowLevel.exchange (std::max (glow, shared.tubeGlowLevel.load()));
}
