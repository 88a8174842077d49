/*
 * Renders the processor through the shared harness and checks properties of the output. These
 * include independence from block size, identical output from separate instances, finite and
 * bounded samples under random input, how mono relates to stereo, sequencer timing on the
 * sixteenth grid, notes starting on their exact sample, which MIDI messages release a note, and
 * blocks with no samples or no channels. Each test fills a Settings value (rate, length, channels,
 * MIDI events, a block-size function, optional configure and beforeBlock hooks, transport) and
 * hands it to render with a fresh processor. It then inspects the returned buffer or the
 * processor's snapshot. playingScenario supplies a shared two-second MIDI script, and
 * applyBusyPatch can be attached as its configure hook.
 */
#include <gtest/gtest.h>

#include "RenderHarness.h"

using namespace render_test;

namespace
{
// A patch whose every modulated path is in use: decay modulation from a fast S&H,
// ratchets, slides and flam, so any dependence on where a block starts shows.
void applyBusyPatch (KVQuorbelAudioProcessor& p)
{
    setParameter (p, "trig_flam", 1.0f);
    setParameter (p, "sh_rate", 1.0f);
    setParameter (p, "sh2_rate", 0.9f);
    setParameter (p, "tube_gain", 0.6f);
    // Six (source, destination) index pairs fill patch slots 1 to 6 in order; the loop below reads
    // exactly six entries, so the array and the loop bound must change together.
    const std::pair<int, int> cables[] = {{17, 14}, {18, 13}, {4, 5}, {3, 6}, {17, 9}, {10, 18}};
    for (int c = 0; c < 6; ++c)
    {
        const auto n = juce::String (c + 1);
        setParameter (p, "patch" + n + "_source", (float)cables[c].first);
        setParameter (p, "patch" + n + "_destination", (float)cables[c].second);
        // Slots 1, 3 and 5 get +0.7 and slots 2, 4 and 6 get -0.6, so both signs of cable amount
        // are exercised.
        setParameter (p, "patch" + n + "_amount", c % 2 == 0 ? 0.7f : -0.6f);
    }
    for (int s = 1; s <= 8; ++s)
    {
        // Ratchet counts cycle 2, 3, 4, 1 over steps 1 to 8: s = 1 gives 1 + 1 = 2, and s = 4
        // gives 1 + 0 = 1.
        setParameter (p, "seq_ratchet" + juce::String (s), (float)(1 + s % 4));
        // Even steps slide and odd steps do not.
        setParameter (p, "seq_slide" + juce::String (s), s % 2 == 0 ? 1.0f : 0.0f);
        // Step 3 alone plays at 50 probability; every other step always plays.
        setParameter (p, "seq_probability" + juce::String (s), s == 3 ? 50.0f : 100.0f);
    }
}

// Two seconds at 44.1 kHz, with notes, a mod wheel move at sample 30000 and an all-notes-off
// controller at 70000. Note 67 starts at sample 20011, which is not a multiple of 64, 441 or 512,
// so it falls inside a block for those sizes.
Settings playingScenario (bool busy)
{
    Settings settings;
    settings.sampleRate = 44100.0;
    settings.numSamples = 44100 * 2;
    settings.midi = {noteOn (3000, 48),         noteOff (9000, 48),      noteOn (20011, 67, 40),
                     controller (30000, 1, 90), noteOn (50000, 55, 127), controller (70000, 123, 0)};
    // Without busy, configure stays empty and the render uses the default parameter values.
    if (busy)
        settings.configure = applyBusyPatch;
    return settings;
}
} // namespace

// The reference uses the harness's default block size. Single samples, 64, the non-power-of-two
// 441 and 512 must each reproduce it bit for bit, for both patches.
TEST (RenderLoop, OutputDoesNotDependOnBlockSize)
{
    for (const bool busy : {false, true})
    {
        KVQuorbelAudioProcessor reference;
        const auto expected = render (reference, playingScenario (busy));
        // Guards against a silent reference, against which identical() on silence would pass
        // trivially.
        ASSERT_GT (peak (expected, 0, expected.getNumSamples()), 0.01f);

        for (const int blockSize : {1, 64, 441, 512})
        {
            auto settings = playingScenario (busy);
            // The block-size function receives the block's start sample; here it ignores it and
            // returns a constant.
            settings.blockSize = [blockSize] (juce::int64) { return blockSize; };
            KVQuorbelAudioProcessor processor;
            EXPECT_TRUE (identical (render (processor, settings), expected))
                << "block size " << blockSize << (busy ? ", busy patch" : ", default patch");
        }
    }
}

TEST (RenderLoop, TwoFreshInstancesRenderIdentically)
{
    // Two separately constructed instances with the busy patch must match exactly. A difference
    // would show that rendering depends on something beyond the instance's own settings and input.
    KVQuorbelAudioProcessor first, second;
    EXPECT_TRUE (identical (render (first, playingScenario (true)), render (second, playingScenario (true))));
}

TEST (RenderLoop, RandomAutomationAndMidiStayFiniteAndBounded)
{
    for (const int channels : {1, 2})
    {
        KVQuorbelAudioProcessor processor;
        // A fixed seed per channel count makes the random MIDI, block sizes and automation repeat
        // on every run.
        juce::Random random (channels * 1234);
        Settings settings;
        settings.channels = channels;
        settings.sampleRate = 44100.0;
        settings.numSamples = (juce::int64) (44100 * 60);
        // Block sizes are drawn from 1 to 4096; nextInt (4096) returns 0 to 4095.
        settings.blockSize = [&random] (juce::int64) { return 1 + random.nextInt (4096); };
        // The host position starts at a negative beat.
        settings.transport.startPpq = -2.0;
        // Events are spaced 1 to 20000 samples apart across the whole minute.
        for (juce::int64 t = 0; t < settings.numSamples; t += 1 + random.nextInt (20000))
        {
            // Kinds 0 and 1 are note-ons (two in five, with velocity 0 possible), 2 is a note-off,
            // and 3 and 4 are mod wheel or all-notes-off controllers.
            const int kind = random.nextInt (5);
            if (kind < 2)
                settings.midi.push_back (noteOn (t, random.nextInt (128), random.nextInt (128)));
            else if (kind == 2)
                settings.midi.push_back (noteOff (t, random.nextInt (128)));
            else
                settings.midi.push_back (controller (t, random.nextBool() ? 1 : 123, random.nextInt (128)));
        }
        auto& parameters = processor.getParameters();
        // Before every block, twelve randomly chosen parameters jump to random normalised values.
        // The lambda captures parameters and random by reference, and both outlive render.
        settings.beforeBlock = [&] (KVQuorbelAudioProcessor&, juce::int64)
        {
            for (int k = 0; k < 12; ++k)
                parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
        };

        const auto output = render (processor, settings);
        for (int c = 0; c < channels; ++c)
        {
            const float* data = output.getReadPointer (c);
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                ASSERT_TRUE (std::isfinite (data[i])) << "channel " << c << " sample " << i;
                // Any sample at or above 4.0 in magnitude fails, as does any NaN or infinity.
                ASSERT_LT (std::abs (data[i]), 4.0f) << "channel " << c << " sample " << i;
            }
        }
    }
}

TEST (RenderLoop, MonoOutputIsTheStereoLeftAndTheValveTellsChannelsApart)
{
    const auto scenario = [] (int channels)
    {
        Settings settings = playingScenario (false);
        settings.channels = channels;
        // A high tube_gain makes the valve's effect on each channel large enough to measure.
        settings.configure = [] (KVQuorbelAudioProcessor& p) { setParameter (p, "tube_gain", 0.8f); };
        return settings;
    };
    KVQuorbelAudioProcessor mono, stereo;
    const auto monoOut = render (mono, scenario (1));
    const auto stereoOut = render (stereo, scenario (2));
    ASSERT_EQ (monoOut.getNumChannels(), 1);

    // The valve's amount glides from its previous target for a few tens of
    // milliseconds after preparation, twice as fast with two channels.
    double leftDifference = 0.0, channelDifference = 0.0;
    // Starting at sample 8000 (about 0.18 s at 44.1 kHz) skips the glide described above, during
    // which mono and stereo legitimately differ.
    for (int i = 8000; i < monoOut.getNumSamples(); ++i)
    {
        leftDifference += std::abs (monoOut.getSample (0, i) - stereoOut.getSample (0, i));
        channelDifference += std::abs (stereoOut.getSample (0, i) - stereoOut.getSample (1, i));
    }
    EXPECT_GT (channelDifference, 1.0e-3);
    // The mono output must sit closer to the stereo left channel than the two stereo channels sit
    // to each other, by at least a factor of two.
    EXPECT_LT (leftDifference, channelDifference * 0.5);
}

TEST (RenderLoop, SequencerPlaysOnTheSixteenthGridAtEveryRate)
{
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
    {
        for (const double bpm : {90.0, 120.0, 174.0})
        {
            KVQuorbelAudioProcessor processor;
            Settings settings;
            settings.sampleRate = rate;
            settings.transport.bpm = bpm;
            settings.numSamples = (juce::int64) (rate * 0.6);
            // Single-sample blocks let beforeBlock see the pulse counter after every sample.
            settings.blockSize = [] (juce::int64) { return 1; };
            std::vector<juce::int64> advances;
            int lastCount = 0;
            settings.beforeBlock = [&] (KVQuorbelAudioProcessor& p, juce::int64 start)
            {
                // A changed count at the start of this block means the pulse happened during the
                // previous one-sample block, hence start - 1.
                if (p.getSnapshot().getSeqPulseCount (0) != lastCount)
                    advances.push_back (start - 1);
                lastCount = p.getSnapshot().getSeqPulseCount (0);
            };
            const auto output = render (processor, settings);

            // The sixteenth in samples: at 44.1 kHz and 120 BPM, 44100 * 60 / 120 / 4 = 5512.5.
            const double sixteenth = rate * 60.0 / bpm / 4.0;
            ASSERT_GE (advances.size(), 4u) << rate << " Hz, " << bpm << " BPM";
            // Hit k is expected at ceil (k * sixteenth) within one sample. At 44.1 kHz and 120
            // BPM, hit 1 falls at 5513. The 1e-6 keeps an exact integer product from rounding up.
            // Over 0.6 s the slowest tempo, 90 BPM, still gives hits at 0, 1/6, 1/3 and 1/2 s,
            // hence the minimum of four.
            for (size_t k = 0; k < advances.size(); ++k)
                EXPECT_NEAR ((double)advances[k], std::ceil (k * sixteenth - 1.0e-6), 1.0)
                    << rate << " Hz, " << bpm << " BPM, hit " << k;
            EXPECT_GT (peak (output, 0, output.getNumSamples()), 0.01f);
        }
    }
}

TEST (RenderLoop, StoppedHostPlaysNothingAndFreeClockRunsWithManualPlay)
{
    KVQuorbelAudioProcessor stopped;
    Settings settings;
    settings.transport.playing = false;
    settings.numSamples = 50400;
    // With the host stopped and daw_sync left at its default, the output stays below 1e-4 and the
    // sequencer never pulses.
    EXPECT_LT (peak (render (stopped, settings), 0, (int)settings.numSamples), 1.0e-4f);
    EXPECT_EQ (stopped.getSnapshot().getSeqPulseCount (0), 0);

    KVQuorbelAudioProcessor free;
    // The same settings are reused with a configure hook that switches to the free clock at 150
    // BPM with manual play on.
    settings.configure = [] (KVQuorbelAudioProcessor& p)
    {
        setParameter (p, "daw_sync", 0.0f);
        setParameter (p, "manual_play", 1.0f);
        setParameter (p, "manual_tempo", 150.0f);
    };
    const auto output = render (free, settings);
    EXPECT_GT (peak (output, 0, (int)settings.numSamples), 0.01f);
    // 1.05 s at 150 BPM: the free clock's first sixteenth ends 0.1 s after the start.
    EXPECT_EQ (free.getSnapshot().getSeqPulseCount (0), 10);
}

TEST (RenderLoop, NoteSoundsFromItsExactSample)
{
    // Positions include 0, the adjacent samples 511 and 512, and points between, so an off-by-one
    // around any of them shows.
    for (const int position : {0, 100, 511, 512, 700})
    {
        KVQuorbelAudioProcessor processor;
        Settings settings;
        // With no host position present, only the MIDI note drives the voice.
        settings.transport.present = false;
        settings.numSamples = 4096;
        settings.configure = [] (KVQuorbelAudioProcessor& p) { setParameter (p, "tube_gain", 0.0f); };
        settings.midi = {noteOn (position, 60)};
        const auto output = render (processor, settings);
        // At position 0 there are no samples before the note to check.
        if (position > 0)
        {
            EXPECT_EQ (peak (output, 0, position), 0.0f) << position;
        }
        // The note's own first sample must already be non-zero, not merely a later one.
        EXPECT_NE (output.getSample (0, position), 0.0f) << position;
        EXPECT_GT (peak (output, position, 1000), 0.01f) << position;
    }
}

TEST (RenderLoop, MidiReleasesOnlyTheHeldNoteAndControllersAct)
{
    struct Case
    {
        const char* name;
        std::vector<MidiEvent> midi;
        bool soundsLate; // gate still open after 30000 samples keeps a long VCA note alive
    };
    const Case cases[] = {
        {"held", {noteOn (0, 60)}, true},
        {"note off", {noteOn (0, 60), noteOff (1000, 60)}, false},
        {"velocity 0", {noteOn (0, 60), noteOn (1000, 60, 0)}, false},
        {"other note off", {noteOn (0, 60), noteOff (1000, 61)}, true},
        {"all notes off", {noteOn (0, 60), controller (1000, 123, 0)}, false},
        {"all sound off", {noteOn (0, 60), controller (1000, 120, 0)}, false},
        {"volume controller", {noteOn (0, 60), controller (1000, 7, 0)}, true},
        {"pitch bend", {noteOn (0, 60), {1000, {0xE0, 0, 0}}}, true},
    };
    for (const auto& c : cases)
    {
        KVQuorbelAudioProcessor processor;
        Settings settings;
        settings.transport.present = false;
        settings.numSamples = 40000;
        settings.midi = c.midi;
        // The mod wheel is pushed to 127 at sample 0, ahead of each case's own events.
        settings.midi.insert (settings.midi.begin(), controller (0, 1, 127));
        // The envelopes have no sustain, so the gate is observed through the "Gate"
        // source: with the mod wheel up, master volume is 1 + gate - wheel.
        settings.configure = [] (KVQuorbelAudioProcessor& p)
        {
            // A long VCA decay keeps a note audible into the late window as long as the gate keeps
            // master volume up.
            setParameter (p, "vca_decay", 8.0f);
            setParameter (p, "patch1_source", 10.0f);
            setParameter (p, "patch1_destination", 17.0f);
            setParameter (p, "patch1_amount", 1.0f);
            setParameter (p, "patch2_source", 16.0f);
            setParameter (p, "patch2_destination", 17.0f);
            setParameter (p, "patch2_amount", -1.0f);
        };
        const auto output = render (processor, settings);
        // The window covers samples 30000 to 40000, long after every case's event at sample 1000.
        const float late = peak (output, 30000, 10000);
        // Only a note-off or velocity-0 note-on for note 60, or the all-notes-off and
        // all-sound-off controllers, may close the gate. Note 61's release, the volume controller
        // and pitch bend must leave it open.
        EXPECT_EQ (late > 1.0e-3f, c.soundsLate) << c.name << ": " << late;
    }
}

TEST (RenderLoop, ModWheelReachesItsCable)
{
    const auto levelWith = [] (int wheel)
    {
        KVQuorbelAudioProcessor processor;
        Settings settings;
        settings.transport.present = false;
        settings.numSamples = 8000;
        settings.midi = {controller (0, 1, wheel), noteOn (10, 60)};
        settings.configure = [] (KVQuorbelAudioProcessor& p)
        {
            // One cable takes master volume down by the wheel, with full-scale amount -1.
            setParameter (p, "patch1_source", 16.0f);
            setParameter (p, "patch1_destination", 17.0f);
            setParameter (p, "patch1_amount", -1.0f);
        };
        const auto output = render (processor, settings);
        return peak (output, 0, 8000);
    };
    EXPECT_GT (levelWith (0), 0.01f);
    // At wheel 127 the cable cancels master volume completely, so the output must be exactly zero,
    // not merely quiet.
    EXPECT_EQ (levelWith (127), 0.0f);
}

TEST (RenderLoop, EmptyBlocksAndChannelLessBuffersConsumeNothingAndStayQuiet)
{
    KVQuorbelAudioProcessor processor;
    // Preparing with a zero and then a negative block size must be tolerated.
    processor.prepareToPlay (48000.0, 0);
    processor.prepareToPlay (48000.0, -64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);

    // A block of no samples still takes the note (at its clamped position) but renders
    // nothing and leaves the sequencer restart for the next block with samples.
    processor.getSnapshot().requestSequencerRestart();
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    EXPECT_TRUE (processor.getSnapshot().sequencerRestartRequest.load());

    // Zero channels but 256 samples: the sample count, not the channel count, decides that the
    // block consumes the restart request.
    juce::AudioBuffer<float> noChannels (0, 256);
    processor.processBlock (noChannels, midi);
    EXPECT_FALSE (processor.getSnapshot().sequencerRestartRequest.load());

    // With no new MIDI, this block still sounds because the note taken by the empty block is still
    // held.
    juce::AudioBuffer<float> block (2, 256);
    midi.clear();
    processor.processBlock (block, midi);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (std::isfinite (block.getSample (0, i)));
    EXPECT_GT (block.getMagnitude (0, 256), 0.0f);
}
