// Prints the cost of each voice DSP object, and of the whole voice chain, in nanoseconds
// per host sample at 48 kHz.

#include "engine/KVEnvelopeGenerator.h"
#include "engine/KVLadderFilter.h"
#include "engine/KVLowPassGate.h"
#include "engine/KVTubeStage.h"
#include "engine/KVVoiceOscillator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
// Used to prepare every object and to express time as a share of one sample period.
constexpr double sampleRate = 48000.0;
// Each run covers ten seconds of audio.
constexpr int samplesPerRun = 480000; // ten seconds of audio
// Three runs are timed and only the fastest is kept.
constexpr int runs = 3;
// Each run's total is added here so renderSample's results cannot be optimised away.
volatile double sink = 0.0;

// Best of a few runs: the least disturbed one.
double nanosecondsPerSample (const std::function<double (int)>& renderSample)
{
    // Starts above any real timing so the first run always becomes the best.
    double best = 1e300;
    for (int run = 0; run < runs; ++run)
    {
        double accumulator = 0.0;
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < samplesPerRun; ++n)
            accumulator += renderSample (n);
        const auto stop = std::chrono::steady_clock::now();
        sink = sink + accumulator;
        // Elapsed nanoseconds divided by 480000. A run of 4.8 ms gives 10 ns per sample.
        best = std::min (best, std::chrono::duration<double, std::nano> (stop - start).count() / samplesPerRun);
    }
    return best;
}

void report (const char* name, double ns, const char* unit = "sample")
{
    // A 48 kHz sample lasts about 20833 ns, so 10 ns is printed as 0.048 %.
    std::printf ("%-58s %8.1f ns/%-6s (%5.2f %% of a 48 kHz sample)\n", name, ns, unit, ns * sampleRate * 1e-9 * 100.0);
}

// Renders a fixed input signal ahead of time, so the filter, gate and valve timings below exclude
// the oscillator's cost. It returns one sample per index n used by those loops.
std::vector<float> oscillatorSignal (int waveform, double hz)
{
    KVVoiceOscillator osc;
    osc.setSeed (0xA341316Cu);
    osc.prepare (sampleRate);
    osc.waveform = waveform;
    osc.baseFrequency = hz;
    std::vector<float> out (samplesPerRun);
    for (auto& sample : out)
        sample = osc.generateSample().main;
    return out;
}

// Returns the configured generator by value, so each caller gets an independent envelope.
KVEnvelopeGenerator envelope (double attack, double decay, double curve)
{
    KVEnvelopeGenerator env;
    env.prepare (sampleRate);
    env.attackTime = attack;
    env.decayTime = decay;
    env.curve = curve;
    return env;
}
} // namespace

int main()
{
    // Flushes denormals on this thread, so decaying filter and envelope tails do not distort the
    // timings.
    juce::ScopedNoDenormals noDenormals;
    std::printf ("Voice DSP at %.0f Hz, best of %d runs of %d samples\n\n", sampleRate, runs, samplesPerRun);

    const char* const waveNames[] = {"oscillator, triangle", "oscillator, square", "oscillator, saw"};
    for (int wave = 0; wave < 3; ++wave)
    {
        KVVoiceOscillator osc;
        osc.setSeed (0xA341316Cu);
        osc.prepare (sampleRate);
        osc.waveform = wave;
        report (waveNames[wave], nanosecondsPerSample (
                                     [&] (int n)
                                     {
                                         // The frequency sweeps from 110 Hz to 1133 Hz and repeats
                                         // every 1024 samples, so it changes every sample.
                                         osc.baseFrequency = 110.0 + (n & 1023);
                                         return osc.generateSample().main;
                                     }));
    }

    {
        auto env = envelope (0.002, 0.25, 0.88);
        report ("envelope generator (retriggered every 0.25 s)", nanosecondsPerSample (
                                                                     [&] (int n)
                                                                     {
                                                                         // Retriggering every 12000 samples, which is every
                                                                         // 0.25 s, keeps the envelope cycling rather than
                                                                         // settling.
                                                                         if (n % 12000 == 0)
                                                                             env.retrigger();
                                                                         return env.getNextSample();
                                                                     }));
    }

    // Waveform 2, the one reported as saw above, at 98 Hz, is the shared input for the later
    // stages.
    const auto mix = oscillatorSignal (2, 98.0);
    // With hoisted true the filter runs through processHostSample. Otherwise the inline loop
    // interpolates from the previous input in quarters. For example, a previous input of 0 and a
    // current input of 1 feed 0.25, 0.5, 0.75 and 1.0.
    const auto filterRun = [&] (bool hoisted)
    {
        KVLadderFilter filter;
        filter.targetCutoff = 2500.0;
        filter.targetResonance = 0.6;
        filter.targetDrive = 2.2;
        filter.prepare (sampleRate);
        auto env = envelope (0.001, 0.3, 0.92);
        return nanosecondsPerSample (
            [&, hoisted] (int n) mutable
            {
                if (n % 12000 == 0)
                    env.retrigger();
                // The envelope, retriggered every 0.25 s, drives cutoffModulation from 0 up to 4.0
                // on every sample.
                filter.cutoffModulation = 4.0 * env.getNextSample();
                filter.smoothParameters();
                if (hoisted)
                    return filter.processHostSample (mix[static_cast<size_t> (n)]);
                // The same four steps with every term computed afresh, for comparison.
                const double m = mix[static_cast<size_t> (n)];
                double y = 0.0;
                for (int j = 1; j <= 4; ++j)
                    y = filter.processSample (filter.previousInput + j * 0.25 * (m - filter.previousInput));
                // These are stored so the next sample interpolates from this one.
                filter.previousInput = m;
                filter.lastOutput = y;
                return y;
            });
    };
    const double filterNs = filterRun (true);
    report ("ladder filter, 4 oversampled steps", filterNs);
    // The same figure split over the four steps of one host sample.
    report ("  per oversampled step", filterNs / 4.0, "step");
    report ("  4 steps, terms computed every step", filterRun (false));

    {
        KVLowPassGate gate;
        gate.prepare (sampleRate);
        auto env = envelope (0.001, 0.25, 0.88);
        report ("low-pass gate + VCA blend + velocity curve",
                nanosecondsPerSample (
                    [&] (int n)
                    {
                        if (n % 12000 == 0)
                            env.retrigger();
                        const float e = env.getNextSample();
                        const float y = mix[static_cast<size_t> (n)];
                        const float lpg = gate.processSample (y, e, 0.25, 1);
                        return KVLowPassGate::blend (lpg, y, e, 0.5f) * KVLowPassGate::velocityCurve (0.0f, 0.8f);
                    }));
    }

    // Amount 0 is timed as the bypassed case; the stereo pair is timed only for the non-zero
    // amount.
    for (const double amount : {0.6, 0.0})
    {
        KVTubeStage tube;
        tube.targetAmount = amount;
        tube.prepare (sampleRate);
        report (
            amount > 0.0 ? "valve stage, one channel" : "valve stage, one channel, bypassed",
            nanosecondsPerSample ([&] (int n) { return tube.processSample (0.4f * mix[static_cast<size_t> (n)], 0); }));
        if (amount > 0.0)
            report ("valve stage, stereo pair", nanosecondsPerSample (
                                                    [&] (int n)
                                                    {
                                                        const float x = 0.4f * mix[static_cast<size_t> (n)];
                                                        return tube.processSample (x, 0) + tube.processSample (x, 1);
                                                    }));
    }

    {
        KVVoiceOscillator vco1, vco2;
        vco1.setSeed (0xA341316Cu);
        vco2.setSeed (0xC8013EA4u);
        vco1.prepare (sampleRate);
        vco2.prepare (sampleRate);
        vco1.waveform = 2;
        vco2.waveform = 1;
        KVEnvelopeGenerator envelopes[4] = {envelope (0.001, 0.3, 0.92), envelope (0.002, 0.4, 0.88),
                                            envelope (0.00005, 0.08, 1.0), envelope (0.00005, 0.12, 1.0)};
        KVLadderFilter filter;
        filter.targetCutoff = 1800.0;
        filter.targetResonance = 0.5;
        filter.targetDrive = 1.8;
        filter.prepare (sampleRate);
        KVLowPassGate gate;
        gate.prepare (sampleRate);
        KVTubeStage tube;
        tube.targetAmount = 0.5;
        tube.prepare (sampleRate);
        // Scales the saturated mix so an input of 1 to tanh(1.15 · u) comes out at 1. Multiplying
        // by 0.82 then gives 0.82.
        const float mixNormaliser = 1.0f / std::tanh (1.15f);

        report ("voice chain (2 VCOs, 4 EGs, filter, gate, stereo valve)",
                nanosecondsPerSample (
                    [&] (int n)
                    {
                        if (n % 12000 == 0)
                            for (auto& env : envelopes)
                                env.retrigger();
                        float e[4];
                        for (int i = 0; i < 4; ++i)
                            e[i] = envelopes[i].getNextSample();
                        // The cutoff modulation peaks at 5 · 1 · 0.6 = 3.0.
                        filter.cutoffModulation = 5.0 * e[0] * 0.6;
                        // Raises 55 Hz by up to two octaves. When e[2] is 1 the frequency is 220
                        // Hz.
                        vco1.baseFrequency = 55.0 * std::exp2 (e[2] * 2.0);
                        const auto out1 = vco1.generateSample();
                        // Resets vco2's phase every time vco1 reports a wrap.
                        if (out1.wrapped)
                            vco2.mainPhase = 0.0;
                        // Offsets 82.5 Hz in twelfths of an octave. When out1 is 0 and e[3] is 1,
                        // the factor is 2^(2/12) ≈ 1.122, giving about 92.6 Hz.
                        vco2.baseFrequency = 82.5 * std::exp2 ((out1.main * 0.3f + e[3] * 2.0f) / 12.0f);
                        const auto out2 = vco2.generateSample();
                        filter.smoothParameters();
                        const float m =
                            std::tanh (((0.8f * out2.main + 0.8f * out1.main) * 0.68f) * 1.15f) * mixNormaliser * 0.82f;
                        const auto y = static_cast<float> (filter.processHostSample (m));
                        const float lpg = gate.processSample (y, e[1], 0.4, 1);
                        const float x = KVLowPassGate::blend (lpg, y, e[1], 0.5f) *
                                        KVLowPassGate::velocityCurve (0.0f, 0.8f) * 0.44f;
                        // One valve object processes both channels, 0 and 1, and their sum is the
                        // per-sample result.
                        return tube.processSample (x, 0) + tube.processSample (x, 1);
                    }));
    }
    return 0;
}
