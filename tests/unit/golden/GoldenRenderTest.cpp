// Golden renders of the whole processor: four named patches, 2 s each at 48 kHz stereo in
// blocks of 256, with the host playing at 120 BPM, compared with reference data committed
// in tests/fixtures/golden/ (raw little-endian float32, left and right interleaved).
//
// The references are rendered with the standard math functions. After an intended change
// of sound, regenerate them and commit the new files:
//
//     ORNEX_REGENERATE_GOLDEN=1 ctest --test-dir build -R '^golden\.'
//
// (or run build/tests/ornex_golden_tests with that variable set).

#include <gtest/gtest.h>

#include "bench/BenchmarkPatches.h"
#include "engine/KVFastMath.h"
#include "unit/render/RenderHarness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace render_test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr juce::int64 numSamples = 96000;

// A standard-function render may differ from the reference by rounding alone: glibc picks
// FMA or plain variants of some libm functions by processor.
const double roundingSlack = std::ldexp (1.0, -20); // times the reference's peak

// The approximated functions must keep the difference this far below the reference's level.
constexpr double approximationAllowanceDb = 100.0;

struct GoldenPatch
{
    const char* name;
    std::function<void (Settings&)> apply;
};

void applyMidiPatch (Settings& settings)
{
    // The benchmark's MIDI patch: DAW sync off, a note every sixteenth at 180 BPM, each
    // held for half a sixteenth, stepping by fifths through three octaves.
    settings.configure = [] (KVQuorbelAudioProcessor& p) { setParameter (p, "daw_sync", 0.0f); };
    const juce::int64 sixteenth = 4000;
    int note = 36;
    for (juce::int64 at = 0; at < numSamples; at += sixteenth)
    {
        settings.midi.push_back (noteOn (at, note));
        settings.midi.push_back (noteOff (at + sixteenth / 2, note));
        note = 36 + (note - 36 + 7) % 36;
    }
}

// Every cable in use, both sample-and-hold sources fast (one synced, one free), the valve
// driven, a count-in before bar 1, a held note and the mod wheel moving under the
// sequencer, and S&H 2's loop switched on halfway.
void applyEveryCablePatch (Settings& settings)
{
    settings.configure = [] (KVQuorbelAudioProcessor& p)
    {
        const std::pair<const char*, float> values[] = {
            {"tube_gain", 0.7f},         {"sh_rate", 1.0f},        {"sh_slew", 0.3f},
            {"sh2_rate", 1.0f},          {"sh2_sync", 0.0f},       {"sh2_loop_length", 2.0f},
            {"trig_flam", 1.0f},         {"vca_lpg_blend", 0.6f},  {"lpg_material", 2.0f},
            {"vco1_wave", 2.0f},         {"vco2_wave", 1.0f},      {"vco2_sub2_level", 0.3f},
            {"vco1_sub2_level", 0.2f},   {"quantize_mode", 3.0f},  {"scale_root", 2.0f},
            {"seq1_length", 6.0f},       {"seq1_direction", 2.0f}, {"seq_ratchet3", 3.0f},
            {"seq_probability5", 60.0f}, {"seq_slide2", 1.0f},     {"filter_resonance", 0.6f},
            {"filter_drive", 2.5f},
        };
        for (const auto& [id, value] : values)
            setParameter (p, id, value);

        const struct
        {
            int source, destination;
            float amount;
        } cables[8] = {
            {17, 18, 0.5f}, // S&H 1 to Tube Gain
            {18, 9, -0.6f}, // S&H 2 to Filter Cutoff
            {16, 19, 0.8f}, // Mod Wheel to Hard Sync
            {4, 26, 0.4f},  // VCA EG to Pitch Step 3
            {2, 36, -0.5f}, // Velocity to Velocity Step 5
            {10, 40, 0.7f}, // Gate to Flam Time
            {11, 2, 0.3f},  // Keytrack to VCO2 Pitch
            {9, 14, 0.5f},  // Noise to VCA Decay
        };
        for (int c = 0; c < 8; ++c)
        {
            const auto n = juce::String (c + 1);
            setParameter (p, "patch" + n + "_source", (float)cables[c].source);
            setParameter (p, "patch" + n + "_destination", (float)cables[c].destination);
            setParameter (p, "patch" + n + "_amount", cables[c].amount);
        }
    };
    settings.transport.startPpq = -1.0;
    settings.midi = {controller (20000, 1, 40), noteOn (30000, 50, 90), controller (60000, 1, 110),
                     noteOff (70000, 50)};
    settings.beforeBlock = [] (KVQuorbelAudioProcessor& p, juce::int64 start)
    {
        if (start == 48128)
            setParameter (p, "sh2_loop", 1.0f);
    };
}

const GoldenPatch goldenPatches[] = {
    {"default", [] (Settings&) {}},
    {"dense", [] (Settings& s) { s.configure = applyDenseBenchmarkPatch; }},
    {"midi", applyMidiPatch},
    {"every-cable", applyEveryCablePatch},
};

juce::AudioBuffer<float> renderPatch (const GoldenPatch& patch)
{
    Settings settings;
    settings.sampleRate = sampleRate;
    settings.channels = numChannels;
    settings.numSamples = numSamples;
    settings.blockSize = [] (juce::int64) { return 256; };
    patch.apply (settings);
    KVQuorbelAudioProcessor processor;
    return render (processor, settings);
}

std::string referencePath (const GoldenPatch& patch)
{
    return std::string (ORNEX_TEST_FIXTURES) + "/golden/" + patch.name + ".f32";
}

// Interleaved little-endian float32 (the machines the project builds on are little-endian).
std::vector<float> interleaved (const juce::AudioBuffer<float>& buffer)
{
    std::vector<float> samples ((size_t)buffer.getNumSamples() * (size_t)buffer.getNumChannels());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            samples[(size_t)i * (size_t)buffer.getNumChannels() + (size_t)c] = buffer.getSample (c, i);
    return samples;
}

bool readReference (const GoldenPatch& patch, std::vector<float>& samples)
{
    std::ifstream file (referencePath (patch), std::ios::binary);
    if (!file)
        return false;
    samples.assign ((size_t)(numSamples * numChannels), 0.0f);
    file.read (reinterpret_cast<char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
    return file.gcount() == (std::streamsize) (samples.size() * sizeof (float)) && file.peek() == EOF;
}

void writeReference (const GoldenPatch& patch, const std::vector<float>& samples)
{
    std::ofstream file (referencePath (patch), std::ios::binary | std::ios::trunc);
    file.write (reinterpret_cast<const char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
    ASSERT_TRUE (file.good()) << "could not write " << referencePath (patch);
}

bool regenerating()
{
    const char* flag = std::getenv ("ORNEX_REGENERATE_GOLDEN");
    return flag != nullptr && std::strcmp (flag, "1") == 0;
}

double decibels (double ratio)
{
    return 20.0 * std::log10 (std::max (ratio, 1.0e-300));
}

struct Comparison
{
    double peak = 0.0;          // of the reference
    double rmsLevel = 0.0;      // of the reference
    double rmsDifference = 0.0; // of render minus reference
    double maxDifference = 0.0;
    long long firstDifferent = -1; // interleaved index
};

Comparison compare (const std::vector<float>& reference, const std::vector<float>& rendered)
{
    Comparison c;
    double level = 0.0, difference = 0.0;
    for (size_t k = 0; k < reference.size(); ++k)
    {
        const double r = reference[k], d = (double)rendered[k] - r;
        c.peak = std::max (c.peak, std::abs (r));
        level += r * r;
        difference += d * d;
        c.maxDifference = std::max (c.maxDifference, std::abs (d));
        if (c.firstDifferent < 0 && std::memcmp (&reference[k], &rendered[k], sizeof (float)) != 0)
            c.firstDifferent = (long long)k;
    }
    c.rmsLevel = std::sqrt (level / (double)reference.size());
    c.rmsDifference = std::sqrt (difference / (double)reference.size());
    return c;
}

std::string describeFirstDifference (const Comparison& c, const std::vector<float>& reference,
                                     const std::vector<float>& rendered)
{
    if (c.firstDifferent < 0)
        return "none";
    const auto k = (size_t)c.firstDifferent;
    char text[200];
    std::snprintf (text, sizeof (text), "sample %lld, channel %d: %.9g instead of %.9g (%.1f dB relative to the peak)",
                   c.firstDifferent / numChannels, (int)(c.firstDifferent % numChannels), (double)rendered[k],
                   (double)reference[k], decibels (std::abs ((double)rendered[k] - reference[k]) / c.peak));
    return text;
}
} // namespace

TEST (GoldenRender, StandardFunctionRenderMatchesTheReference)
{
    for (const auto& patch : goldenPatches)
    {
        std::vector<float> rendered;
        {
            const KVFastMath::StandardFunctionsScope standardFunctions;
            rendered = interleaved (renderPatch (patch));
        }

        if (regenerating())
        {
            writeReference (patch, rendered);
            std::printf ("%s: reference written to %s\n", patch.name, referencePath (patch).c_str());
            continue;
        }

        std::vector<float> reference;
        ASSERT_TRUE (readReference (patch, reference))
            << patch.name << ": no reference of the right size at " << referencePath (patch)
            << " (ORNEX_REGENERATE_GOLDEN=1 writes it)";

        const auto c = compare (reference, rendered);
        ASSERT_GT (c.peak, 0.01) << patch.name << ": the reference is silent";
        const double largest = decibels (c.maxDifference / c.peak);
        if (c.firstDifferent < 0)
            std::printf ("%s: bit-identical to the reference\n", patch.name);
        else
            std::printf ("%s: not bit-identical, largest difference %.1f dB relative to the peak\n", patch.name,
                         largest);
        EXPECT_LE (c.maxDifference, roundingSlack * c.peak)
            << patch.name << ": the sound changed; first difference at "
            << describeFirstDifference (c, reference, rendered) << "; largest difference " << largest
            << " dB relative to the peak";
    }
}

// The render loop runs each sample's upstream part (triggers through mixer) between the
// previous sample's filter links and its gate, VCA and valve between the next sample's; in
// plain signal order the output must be the same to the bit, with either math.
TEST (GoldenRender, SignalOrderRendersTheSameBits)
{
    for (const bool standardFunctions : {true, false})
    {
        for (const auto& patch : goldenPatches)
        {
            const KVFastMath::StandardFunctionsScope math (standardFunctions);
            const auto interleavedRender = interleaved (renderPatch (patch));
            const auto signalOrderRender = [&]
            {
                const KVVoiceEngine::SignalOrderScope signalOrder;
                return interleaved (renderPatch (patch));
            }();

            const auto c = compare (interleavedRender, signalOrderRender);
            EXPECT_LT (c.firstDifferent, 0)
                << patch.name << (standardFunctions ? ", standard functions" : ", approximations")
                << ": first difference at " << describeFirstDifference (c, interleavedRender, signalOrderRender);
        }
    }
}

TEST (GoldenRender, ApproximatedRenderStaysBelowTheAllowance)
{
    if (regenerating())
        GTEST_SKIP() << "regenerating the references";

    for (const auto& patch : goldenPatches)
    {
        std::vector<float> reference;
        ASSERT_TRUE (readReference (patch, reference)) << patch.name << ": no reference at " << referencePath (patch);
        const auto rendered = interleaved (renderPatch (patch));

        const auto c = compare (reference, rendered);
        const double below = -decibels (c.rmsDifference / c.rmsLevel);
        std::printf ("%s: approximated render %.1f dB below the reference\n", patch.name, below);
        EXPECT_GE (below, approximationAllowanceDb)
            << patch.name << ": first difference at " << describeFirstDifference (c, reference, rendered);
    }
}
