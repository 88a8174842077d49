#pragma once

#include "engine/KVPatchBay.h"
#include "engine/KVSampleHold.h"

#include <algorithm>
#include <array>

// A setting that modulation moves, with the range the modulated value is held to (the
// parameter's own).
struct KVModulatedSetting
{
    float value = 0.0f;
    float minimum = 0.0f, maximum = 0.0f;

    float limit (float x) const noexcept { return std::clamp (x, minimum, maximum); }
    float plus (float modulation) const noexcept { return limit (value + modulation); }
};

// What the engine reads of the parameters for one block, as plain values: the processor
// cooks it from its snapshot once per block, every value already held to its parameter's
// range, so the engine clamps only what modulation adds. Names say what a value does (the
// parameter ids keep some historic names). A default-constructed one is all zeros; only
// the processor's cooking gives meaningful settings. DAW sync and the sample-and-hold loop
// switches and lengths are not here: they travel with their requests (KVEngineSharedState).
struct KVEngineSettings
{
    // Oscillators, mixer and pitch
    int vco1Wave = 0, vco2Wave = 0;         // 0 triangle, 1 square, 2 saw
    float vco1Tune = 0.0f, vco2Tune = 0.0f; // semitones
    KVModulatedSetting vco1Level, vco2Level, noiseLevel;
    float vco1PitchEgAmount = 0.0f, vco2PitchEgAmount = 0.0f;
    float vco1PitchEgDecay = 0.0f, vco2PitchEgDecay = 0.0f; // s
    float fmAmount = 0.0f;                                  // VCO1 into VCO2
    int hardSync = 0;                                       // VCO2 follows VCO1 when 1
    int scaleRoot = 0, quantizeMode = 0;

    // Filter, envelopes, amplitude and valve
    float filterCutoff = 0.0f; // Hz
    KVModulatedSetting filterResonance, filterDrive, vcfEgAmount;
    float vcfAttack = 0.0f, vcfDecay = 0.0f, vcaAttack = 0.0f, vcaDecay = 0.0f; // s
    float vcaLpgBlend = 0.0f;
    int lpgMaterial = 0;
    float masterVolume = 0.0f;
    KVModulatedSetting tubeGain;

    // Clock and sequencer
    bool manualPlay = false;
    float manualTempo = 0.0f; // BPM
    int seqPitchMod = 0;
    int seq1Length = 8, seq2Length = 8, seq1Direction = 0, seq2Direction = 0;
    std::array<float, 8> seq1Step{};       // the pitch row, -1..1
    std::array<int, 8> seq2StepVelocity{}; // the velocity row, 1..127
    std::array<int, 8> seqProbability{};   // percent
    std::array<int, 8> seqRatchet{};       // hits per step, 1..4
    std::array<bool, 8> seqSlide{};

    // Patch bay, sample-and-hold sources, flam
    KVPatchCables patchCables;
    std::array<KVSampleHoldSettings, 2> sampleHold{};
    bool flam = false;
    float flamTime = 0.0f; // ms
    float flamLevel = 0.0f;
};
