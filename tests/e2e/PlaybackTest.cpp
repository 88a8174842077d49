// The built ORNEX.vst3 played as a DAW plays it: notes, the sequencer under a host
// transport, the free clock, automation, a loop jump, a stop and the mod wheel.

#include "E2ETestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

namespace
{
// A short, dry hit: between hits the output is exactly zero, so every onset is visible.
void setDryShortHit (juce::AudioProcessor& plugin)
{
    // Values are given as text and parsed by setPlainValue. Short decays and no tube gain let each
    // hit fall to exact zero before the next, so onsets sees a new hit.
    for (const auto& [id, value] : std::vector<std::pair<const char*, const char*>>{{"vca_decay", "0.01"},
                                                                                    {"vcf_decay", "0.01"},
                                                                                    {"vca_attack", "0.00005"},
                                                                                    {"vca_lpg_blend", "0"},
                                                                                    {"tube_gain", "0"}})
        e2e::setPlainValue (plugin, id, value);
}

// First samples of sound after at least `gap` silent samples (the first sample counts).
std::vector<int> onsets (const juce::AudioBuffer<float>& buffer, int gap = 64)
{
    // Only channel 0 is read. Any nonzero sample resets the count, and an onset needs gap zero
    // samples right before it: with gap 64, sound at 100 after zeros from 36 counts, but sound at
    // 90 after zeros from 40 does not.
    std::vector<int> result;
    int silent = gap;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        if (buffer.getSample (0, i) != 0.0f)
        {
            if (silent >= gap)
                result.push_back (i);
            silent = 0;
        }
        else
        {
            ++silent;
        }
    }
    return result;
}

float peak (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    // The largest absolute value over all channels in the window. The end is clipped to the
    // buffer, so a window past the end covers only existing samples, and an empty window gives 0.
    float result = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < std::min (start + length, buffer.getNumSamples()); ++i)
            result = std::max (result, std::abs (buffer.getSample (c, i)));
    return result;
}

// The fundamental of a steady stretch, from its upward zero crossings.
double fundamental (const juce::AudioBuffer<float>& buffer, int start, int length, double sampleRate)
{
    const float* data = buffer.getReadPointer (0);
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = start + 1; i < start + length; ++i)
    {
        if (data[i - 1] < 0.0f && data[i] >= 0.0f)
        {
            // Linear interpolation places the crossing between i - 1 and i: values -0.2 then 0.6
            // put it at i - 1 + 0.25.
            const double at = i - 1 + data[i - 1] / (data[i - 1] - data[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    // Whole periods over the span from first to last crossing: 101 crossings spanning 10000
    // samples at 48 kHz give 100 periods, or 480 Hz. Fewer than two crossings give 0.
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}
} // namespace

TEST (Playback, SilentBeforeTheNoteAndSoundingFromItsSample)
{
    for (const int noteSample : {100, 512, 777})
    {
        auto plugin = e2e::loadOrnex();
        ASSERT_NE (plugin, nullptr);
        e2e::setPlainValue (*plugin, "tube_gain", "0");
        // 512 falls on a block boundary, while 100 and 777 fall inside blocks, so onsets within a
        // block are covered.
        const auto output = e2e::render (*plugin, 48000.0, 512, 8192, e2e::noteAt (60, 100, noteSample, 6000));
        // All samples before the note are exactly zero and the note's own sample is not, so the
        // sound begins on that exact sample.
        EXPECT_EQ (peak (output, 0, noteSample), 0.0f) << noteSample;
        EXPECT_NE (output.getSample (0, noteSample), 0.0f) << noteSample;
        EXPECT_GT (peak (output, noteSample, 2000), 0.01f) << noteSample;
    }
}

TEST (Playback, TheNoteSetsThePitch)
{
    for (const int note : {45, 57, 69})
    {
        auto plugin = e2e::loadOrnex();
        ASSERT_NE (plugin, nullptr);
        // One triangle VCO through an open filter, no pitch sweep, a long plain VCA.
        for (const auto& [id, value] : std::vector<std::pair<const char*, const char*>>{{"vco1_wave", "0"},
                                                                                        {"vco1_main", "1"},
                                                                                        {"vco2_main", "0"},
                                                                                        {"vco1_sub2_level", "0"},
                                                                                        {"vco1_sub1_level", "0"},
                                                                                        {"vco1_tune", "0"},
                                                                                        {"filter_cutoff", "18000"},
                                                                                        {"filter_resonance", "0"},
                                                                                        {"vca_decay", "8"},
                                                                                        {"vca_lpg_blend", "0"},
                                                                                        {"tube_gain", "0"},
                                                                                        {"quantize_mode", "0"},
                                                                                        {"seq_pitch_mod", "1"}})
            ASSERT_TRUE (e2e::setPlainValue (*plugin, id, value)) << id;
        const auto output = e2e::render (*plugin, 48000.0, 512, 48000, e2e::noteAt (note, 100, 0, 47000));
        // Equal temperament from A at 440 Hz: note 57 gives 220 Hz and note 45 gives 110 Hz.
        const double expected = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        // Measures half a second starting 0.1 s in, skipping the attack.
        const double measured = fundamental (output, 4800, 24000, 48000.0);
        // The measured pitch must lie within 5 cents of the expected one.
        EXPECT_NEAR (1200.0 * std::log2 (measured / expected), 0.0, 5.0)
            << "note " << note << ": " << measured << " Hz";
    }
}

TEST (Playback, SequencerHitsTheSixteenthGridWhileTheHostPlaysAndNothingWhileStopped)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        for (const double bpm : {95.0, 120.0, 160.0})
        {
            auto plugin = e2e::loadOrnex (rate, 512);
            ASSERT_NE (plugin, nullptr);
            setDryShortHit (*plugin);
            // Two seconds with no notes under a transport at bpm, so any sound comes from the
            // sequencer.
            const auto output = e2e::render (*plugin, rate, 512, (int)rate * 2, {}, {bpm, true});
            const auto hits = onsets (output);
            // Samples per sixteenth: 44100 Hz at 95 BPM gives 6963.16, so hit k is expected at
            // ceil(k * 6963.16), within one sample.
            const double sixteenth = rate * 60.0 / bpm / 4.0;
            ASSERT_GE (hits.size(), 8u) << rate << " Hz, " << bpm << " BPM";
            for (size_t k = 0; k < hits.size(); ++k)
                EXPECT_NEAR (hits[k], std::ceil (k * sixteenth), 1.0) << rate << " Hz, " << bpm << " BPM, hit " << k;

            auto stopped = e2e::loadOrnex (rate, 512);
            ASSERT_NE (stopped, nullptr);
            setDryShortHit (*stopped);
            // With the transport stopped, the whole second must be silent.
            EXPECT_EQ (peak (e2e::render (*stopped, rate, 512, (int)rate, {}, {bpm, false}), 0, (int)rate), 0.0f);
        }
    }
}

TEST (Playback, FreeClockRunsAtTheManualTempoWithDawSyncOff)
{
    auto plugin = e2e::loadOrnex();
    ASSERT_NE (plugin, nullptr);
    setDryShortHit (*plugin);
    e2e::setPlainValue (*plugin, "daw_sync", "off");
    e2e::setPlainValue (*plugin, "manual_play", "on");
    e2e::setPlainValue (*plugin, "manual_tempo", "140");
    // The host runs at 90 BPM while the manual tempo is 140, so hits spaced at 140 show that the
    // host's tempo is ignored.
    const auto output = e2e::render (*plugin, 48000.0, 512, 96000, {}, {90.0, true});
    const auto hits = onsets (output);
    // 5142.86 samples per sixteenth, so hit k is expected near (k + 1) * 5142.86.
    const double sixteenth = 48000.0 * 60.0 / 140.0 / 4.0;
    ASSERT_GE (hits.size(), 10u);
    // The free clock's first sixteenth ends one sixteenth after the start.
    for (size_t k = 0; k < hits.size(); ++k)
        EXPECT_NEAR (hits[k], (k + 1) * sixteenth, 2.0) << "hit " << k;
}

TEST (Playback, AutomationActsFromTheBlockThatCarriesIt)
{
    // Renders 40 blocks of 256 samples while playing, and switches the waveform just before the
    // chosen block. With -1 no block start matches, which gives the unchanged reference.
    const auto renderWithChangeAt = [] (int block)
    {
        auto plugin = e2e::loadOrnex();
        hosting::OfflineRenderer renderer (*plugin, 48000.0, 256);
        renderer.playHead.playing = true;
        renderer.beforeBlock = [&] (juce::int64 start)
        {
            if (start == block * 256)
                e2e::setPlainValue (*plugin, "vco1_wave", "Saw");
        };
        return renderer.render (256 * 40);
    };
    const auto reference = renderWithChangeAt (-1);
    const auto automated = renderWithChangeAt (17);
    // Output identical up to sample 4352 shows the change has no earlier effect. The first sample
    // of block 17 must already differ.
    for (int i = 0; i < 17 * 256; ++i)
        ASSERT_EQ (automated.getSample (0, i), reference.getSample (0, i)) << "before the change, sample " << i;
    EXPECT_NE (automated.getSample (0, 17 * 256), reference.getSample (0, 17 * 256));
}

TEST (Playback, LoopJumpRestartsThePatternAndStopSilencesIt)
{
    auto plugin = e2e::loadOrnex();
    ASSERT_NE (plugin, nullptr);
    setDryShortHit (*plugin);
    // Only step 1 sounds: after each jump back to the loop start it plays again.
    for (int s = 2; s <= 8; ++s)
        e2e::setPlainValue (*plugin, "seq_probability" + juce::String (s), "0");

    hosting::OfflineRenderer renderer (*plugin, 48000.0, 250);
    renderer.playHead.playing = true;
    // Following the 24000 samples per beat noted in the helper tests, 1.5 beats is 36000 samples,
    // one pass.
    renderer.playHead.setLoop (0.0, 1.5); // six sixteenths
    const int passSamples = 36000;
    // The stop lands at 144000, the start of the fifth pass. That is a multiple of 250, so it
    // matches a block start.
    renderer.beforeBlock = [&] (juce::int64 start)
    {
        if (start == 4 * passSamples)
            renderer.playHead.playing = false;
    };
    const auto output = renderer.render (5 * passSamples);

    const auto hits = onsets (output);
    // One hit per pass for the four passes, each within one block of the pass's start. The fifth
    // pass, after the stop, must be silent.
    ASSERT_EQ (hits.size(), 4u);
    for (size_t k = 0; k < hits.size(); ++k)
        EXPECT_NEAR (hits[k], (double)k * passSamples, 250.0) << "pass " << k;
    EXPECT_EQ (peak (output, 4 * passSamples, passSamples), 0.0f);
}

TEST (Playback, ModWheelArrivesThroughTheWrappersControllerParameters)
{
    // The mod wheel is routed to master volume with amount -1, so wheel 0 leaves the note audible
    // and wheel 127 must silence it.
    const auto levelWithWheel = [] (int wheel)
    {
        auto plugin = e2e::loadOrnex();
        e2e::setPlainValue (*plugin, "patch1_source", "Mod Wheel");
        e2e::setPlainValue (*plugin, "patch1_destination", "Master Volume");
        e2e::setPlainValue (*plugin, "patch1_amount", "-1");
        e2e::setPlainValue (*plugin, "tube_gain", "0");
        auto events = e2e::noteAt (60, 100, 1024, 20000);
        // Controller 1 on channel 1 at sample 0, ahead of the note at 1024.
        events.addEvent (juce::MidiMessage::controllerEvent (1, 1, wheel), 0);
        const auto output = e2e::render (*plugin, 48000.0, 512, 24000, events);
        return peak (output, 1024, 20000);
    };
    EXPECT_GT (levelWithWheel (0), 0.01f);
    EXPECT_LT (levelWithWheel (127), 1.0e-6f);
}

TEST (Playback, HostToolRendersNotesAndTheDemoSequence)
{
    e2e::ScopedTemporaryHome home;
    // Reads the whole WAV file. A missing or unreadable file yields an empty buffer, which then
    // fails the length check.
    const auto readWav = [] (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> audio;
        if (reader != nullptr)
        {
            audio.setSize ((int)reader->numChannels, (int)reader->lengthInSamples);
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        }
        return audio;
    };
    // Prepends the host tool's path. The run succeeds only if the process starts, ends within 60
    // seconds and exits with 0.
    const auto run = [] (juce::StringArray arguments)
    {
        arguments.insert (0, ORNEX_HOST_PROGRAM);
        juce::ChildProcess process;
        return process.start (arguments) && process.waitForProcessToFinish (60000) && process.getExitCode() == 0;
    };

    const auto notes = home.folder().getChildFile ("notes.wav");
    ASSERT_TRUE (run ({"render", ORNEX_VST3_BUNDLE, "--out", notes.getFullPathName(), "--seconds", "1", "--set",
                       "tube_gain=0", "--note", "60@0.5:100:0.2"}));
    const auto noteAudio = readWav (notes);
    // One second at 48 kHz is 48000 samples. The first 24000 must be silent, and sound must appear
    // within the next 4800.
    ASSERT_EQ (noteAudio.getNumSamples(), 48000);
    EXPECT_EQ (peak (noteAudio, 0, 24000), 0.0f);
    EXPECT_GT (peak (noteAudio, 24000, 4800), 0.01f);

    // The README's demo: the init sound played by the internal sequencer at 120 BPM.
    const auto demo = home.folder().getChildFile ("demo.wav");
    ASSERT_TRUE (run (
        {"render", ORNEX_VST3_BUNDLE, "--out", demo.getFullPathName(), "--seconds", "2", "--tempo", "120", "--play"}));
    const auto demoAudio = readWav (demo);
    ASSERT_EQ (demoAudio.getNumSamples(), 96000);
    // At 120 BPM and 48 kHz a sixteenth is 6000 samples. Each of the 16 sixteenths in two seconds
    // must sound within its first 1000 samples.
    for (int sixteenth = 0; sixteenth < 16; ++sixteenth)
        EXPECT_GT (peak (demoAudio, sixteenth * 6000, 1000), 0.005f) << "sixteenth " << sixteenth;
}
