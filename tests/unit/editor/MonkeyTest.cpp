// A few thousand random user actions on every control of the window, found by its
// component id (drags, clicks, typed texts with junk among them, picks from boxes,
// double-clicks, range-slider releases, RESET ALL and RANDOM), while another thread
// plays the same processor block after block, as a host's audio thread would. Controls
// are driven by their kind, not by name, so a control whose handler does nothing is just
// one more control. Nothing may crash, the output stays finite and every parameter and
// snapshot value stays inside its range. The actions are seeded; the interleaving with
// the audio thread is not, so a failure names the seed and the action count.
//
// Release builds compile JUCE's assertions out; in a debug build they are logged to
// stderr, and any logged during the run fails the test.

#include "ControlDriver.h"
#include "EditorTestSupport.h"
#include "processor/KVParameterLinks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace editor_test;

namespace
{
constexpr juce::int64 seed = 0x4f524e4558; // fixed, so a failure can be replayed
constexpr int numActions = 4000;

// Buttons and boxes that open dialogs waiting for a person, or act on preset files: not
// controls that play ORNEX, and their dialogs would pile up unanswered.
const juce::StringArray notDriven{"aboutButton",      "factoryPresetBox", "userPresetBox",      "previousPresetButton",
                                  "nextPresetButton", "savePresetButton", "saveAsPresetButton", "deletePresetButton"};

void collectControls (juce::Component& parent, juce::Array<juce::Component*>& found)
{
    for (auto* child : parent.getChildren())
    {
        const auto id = child->getComponentID();
        const auto isControl = dynamic_cast<juce::Slider*> (child) != nullptr ||
                               dynamic_cast<juce::Button*> (child) != nullptr ||
                               dynamic_cast<juce::ComboBox*> (child) != nullptr;
        if (id.isNotEmpty() && isControl && !notDriven.contains (id))
            found.add (child);
        else
            collectControls (*child, found);
    }
}

// What a user may type: numbers in and out of range, texts the controls show, and junk.
juce::String randomText (juce::Random& rng)
{
    static const juce::StringArray texts{"",        "abc", "50",     "-25%",     "+42%",  "0.5",  "1e9",
                                         "-1e9",    "nan", "inf",    "-inf",     "300",   "1/4T", "0.55 Hz",
                                         "18.0 ms", " 7 ", "--",     "..",       "-.",    "+-+",  "0x1F",
                                         "12,5",    "-0",  "2.00 s", "1.00 kHz", "+7 st", "LPG"};
    switch (rng.nextInt (5))
    {
    case 0:
        return juce::String (rng.nextDouble() * 400.0 - 200.0, rng.nextInt (4));
    case 1:
        return juce::String::repeatedString ("9", 1 + rng.nextInt (400));
    case 2:
        return juce::String (juce::CharPointer_UTF8 ("\xc2\xbd \xe2\x86\x94 \xf0\x9f\x8e\x9b")); // beyond ASCII
    default:
        return texts[rng.nextInt (texts.size())];
    }
}

void actOnSlider (juce::Slider& slider, juce::Random& rng)
{
    const auto lo = slider.getMinimum(), hi = slider.getMaximum();
    const auto somewhere = [&] { return lo + rng.nextDouble() * (hi - lo); };

    if (slider.isTwoValue())
    {
        // A drag of either thumb, then the release.
        slider.setMinAndMaxValues (somewhere(), somewhere(), juce::sendNotificationSync);
        if (slider.onDragEnd != nullptr)
            slider.onDragEnd();
        return;
    }

    switch (rng.nextInt (5))
    {
    case 0:
    case 1:
        slider.setValue (somewhere(), juce::sendNotificationSync);
        break;
    case 2:
        slider.setValue (rng.nextBool() ? lo : hi, juce::sendNotificationSync);
        break;
    case 3:
        type (slider, randomText (rng));
        break;
    default:
        doubleClick (slider);
        break;
    }
}

void actOnBox (juce::ComboBox& box, juce::Random& rng)
{
    const auto count = box.getNumItems();
    if (count == 0 || rng.nextInt (12) == 0)
        pick (box, 0); // the selection cleared
    else
        pick (box, box.getItemId (rng.nextInt (count)));
}

testing::AssertionResult parametersInRange (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        if (!std::isfinite (value) || value < 0.0f || value > 1.0f)
            return testing::AssertionFailure() << parameter->getName (100) << " holds " << value;

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            const auto plain = ranged->convertFrom0to1 (value);
            if (!(plain >= range.start && plain <= range.end))
                return testing::AssertionFailure() << ranged->getParameterID() << " holds " << plain;
        }
    }
    return testing::AssertionSuccess();
}

// Every snapshot member, as the value it would hand its parameter, inside its row's range.
testing::AssertionResult snapshotInRange (const KVQuorbelAudioProcessor& processor)
{
    for (int r = 0; r < numParameterRows; ++r)
    {
        const auto key = static_cast<KVParam> (r);
        const auto& row = parameterRow (key);
        const auto& link = parameterLink (key);
        if (link.plainValue == nullptr)
            continue;
        for (int index = 0; index < row.count; ++index)
        {
            const auto value = link.plainValue (processor.getSnapshot(), index);
            if (!(value >= row.minimum && value <= row.maximum))
                return testing::AssertionFailure()
                       << row.idPrefix << index + 1 << row.idSuffix << " holds " << value << " in the snapshot";
        }
    }
    return testing::AssertionSuccess();
}

// Plays the processor on a thread of its own until stopped: a moving host transport,
// notes now and then, every sample checked.
class AudioThread
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    explicit AudioThread (KVQuorbelAudioProcessor& processorToPlay)
        : processor (processorToPlay)
    {
        processor.setPlayHead (&playHead);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
        processor.setPlayHead (nullptr);
    }

    std::atomic<int> blocks{0};
    std::atomic<bool> outputWasFinite{true};

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random rng (seed + 1);
        double ppq = 0.0;

        while (!stopping)
        {
            midi.clear();
            if (rng.nextInt (8) == 0)
                midi.addEvent (
                    juce::MidiMessage::noteOn (1, 36 + rng.nextInt (48), (juce::uint8) (1 + rng.nextInt (127))),
                    rng.nextInt (blockSize));
            if (rng.nextInt (8) == 0)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), rng.nextInt (blockSize));

            playHead.position = {};
            playHead.position.setIsPlaying (true);
            playHead.position.setBpm (128.0);
            playHead.position.setPpqPosition (ppq);
            ppq += blockSize / sampleRate * 128.0 / 60.0;

            buffer.clear();
            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (!std::isfinite (buffer.getSample (channel, i)))
                        outputWasFinite = false;
            ++blocks;
        }
    }

    KVQuorbelAudioProcessor& processor;
    render_test::TestPlayHead playHead;
    std::atomic<bool> stopping{false};
    std::thread thread;
};
} // namespace

TEST (Monkey, ThousandsOfRandomActionsWhileAudioPlaysKeepEverythingFiniteAndInRange)
{
    controls_test::ScopedTemporaryHome home;
    KVQuorbelAudioProcessor processor;
    processor.prepareToPlay (AudioThread::sampleRate, AudioThread::blockSize);

    auto editor = std::make_unique<KVQuorbelAudioProcessorEditor> (processor);
    juce::Array<juce::Component*> controls;
    collectControls (*editor, controls);
    ASSERT_GT (controls.size(), 150) << "the window's controls were not found by their ids";
    auto& resetAll = control<juce::Button> (*editor, "resetAllButton");
    auto& randomPitch = control<juce::Button> (*editor, "randomPitchButton");
    auto& randomVelocity = control<juce::Button> (*editor, "randomVelocityButton");

    SendSpy spy (processor);
    testing::internal::CaptureStderr();
    {
        AudioThread audio (processor);
        juce::Random rng (seed);

        for (int action = 0; action < numActions; ++action)
        {
            SCOPED_TRACE ("seed " + juce::String (seed) + ", action " + juce::String (action));
            auto* target = controls[rng.nextInt (controls.size())];

            if (auto* slider = dynamic_cast<juce::Slider*> (target))
                actOnSlider (*slider, rng);
            else if (auto* box = dynamic_cast<juce::ComboBox*> (target))
                actOnBox (*box, rng);
            else if (auto* button = dynamic_cast<juce::Button*> (target))
                click (*button);

            // The whole-panel actions come round more often than a uniform pick would bring them.
            if (action % 250 == 125)
                click (rng.nextBool() ? resetAll : (rng.nextBool() ? randomPitch : randomVelocity));

            // Let the window's own timer and queued messages run between the actions.
            if (action % 50 == 49)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
                ASSERT_TRUE (parametersInRange (processor));
            }
        }

        audio.stop();
        EXPECT_TRUE (audio.outputWasFinite);
        EXPECT_GT (audio.blocks.load(), 100) << "the audio thread hardly ran alongside the actions";
        const auto sends = spy.sends();
        const auto edits =
            std::count_if (sends.begin(), sends.end(), [] (const auto& line) { return line.rfind ("begin ", 0) == 0; });
        EXPECT_GT (edits, numActions / 10) << "the actions hardly reached the host";
    }
    const auto logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ (logged.find ("JUCE Assertion failure"), std::string::npos) << logged;

    editor->timerCallback();
    editor.reset();

    processor.pullParameterSnapshot();
    EXPECT_TRUE (parametersInRange (processor));
    EXPECT_TRUE (snapshotInRange (processor));

    // And it still plays finite sound after all that.
    juce::AudioBuffer<float> buffer (2, AudioThread::blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }
}
