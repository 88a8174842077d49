#pragma once

// An editor over a processor that plays: the processor is prepared and fed blocks under
// a playing host transport, so the sequencer runs, the LEDs light, the scope draws and the
// valve glows, and the editor's refresh is driven tick by tick without waiting for its timer.
// HOME and the documents folder point into a temporary folder for the fixture's lifetime,
// so neither the editor's settings file nor the user preset folder reaches the real home.

#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "support/ControlTestSupport.h"
#include "unit/render/RenderHarness.h"

#include <memory>

namespace editor_test
{
class PlayingProcessor
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 480; // 10 ms

    PlayingProcessor()
    {
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    ~PlayingProcessor() { processor.setPlayHead (nullptr); }

    // Renders the given time under the host's transport, in 10 ms blocks.
    void play (double seconds)
    {
        const auto blocks = (int)std::ceil (seconds * sampleRate / blockSize);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            playHead.position = {};
            playHead.position.setIsPlaying (hostPlaying);
            playHead.position.setBpm (bpm);
            playHead.position.setPpqPosition (ppq);
            buffer.clear();
            processor.processBlock (buffer, midi);
            if (hostPlaying)
                ppq += blockSize / sampleRate * bpm / 60.0;
        }
    }

    KVQuorbelAudioProcessor processor;
    render_test::TestPlayHead playHead;
    juce::AudioBuffer<float> buffer{2, blockSize};
    double bpm = 120.0, ppq = 0.0;
    bool hostPlaying = true;
};

// One timer tick of the editor after 50 ms of audio, the way they interleave in a host.
inline void playAndTick (PlayingProcessor& playing, KVQuorbelAudioProcessorEditor& editor, int ticks = 1)
{
    for (int i = 0; i < ticks; ++i)
    {
        playing.play (KVQuorbelAudioProcessorEditor::refreshIntervalMs / 1000.0);
        editor.timerCallback();
    }
}

inline juce::Component* findControl (juce::Component& editor, const juce::String& componentId)
{
    std::function<juce::Component*(juce::Component&)> search = [&] (juce::Component& parent) -> juce::Component*
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == componentId)
                return child;
            if (auto* found = search (*child))
                return found;
        }
        return nullptr;
    };
    return search (editor);
}

template<typename Control>
Control& control (juce::Component& editor, const juce::String& componentId)
{
    auto* found = dynamic_cast<Control*> (findControl (editor, componentId));
    if (found == nullptr)
        throw std::runtime_error (("no control " + componentId).toStdString());
    return *found;
}
} // namespace editor_test

namespace editor_test
{
// HOME and the documents folder (named as a desktop names it) in a fresh temporary folder
// while it lives; every test that builds an editor holds one.
class ScopedEditorHome
{
public:
    const juce::File& documents() const noexcept { return documentsFolder; }
    juce::File presetFolder() const { return documentsFolder.getChildFile ("Korveline/ORNEX/Presets"); }

private:
    controls_test::ScopedTemporaryHome home;
    juce::File documentsFolder = home.useDocumentsFolder ("Documents");
};

// A temporary home, a playing processor and its editor, built fresh for each test.
class EditorFixture : public testing::Test
{
protected:
    void SetUp() override { openEditor(); }

    void openEditor() { editor = std::make_unique<KVQuorbelAudioProcessorEditor> (playing.processor); }

    template<typename Control>
    Control& find (const juce::String& componentId)
    {
        return control<Control> (*editor, componentId);
    }

    void tick (int ticks = 1) { playAndTick (playing, *editor, ticks); }

    ScopedEditorHome home;
    PlayingProcessor playing;
    std::unique_ptr<KVQuorbelAudioProcessorEditor> editor;
};
} // namespace editor_test
