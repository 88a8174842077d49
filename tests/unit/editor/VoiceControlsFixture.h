#pragma once

// A built editor over a processor, with the user's ways into a voice control (typing
// into a knob's text box, double-clicks, Alt-clicks, clicks, picks) done the way the
// framework does them, and the host's way of changing a parameter. HOME points at a
// temporary folder for the fixture's lifetime.

#include "ControlDriver.h"
#include "EditorTestSupport.h"
#include "support/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace voice_test
{
struct VoiceEditor
{
    VoiceEditor() { editor = std::make_unique<KVQuorbelAudioProcessorEditor> (processor); }

    juce::Slider& knob (const juce::String& id) { return editor_test::control<juce::Slider> (*editor, id); }
    juce::Button& button (const juce::String& id) { return editor_test::control<juce::Button> (*editor, id); }
    juce::ComboBox& box (const juce::String& id) { return editor_test::control<juce::ComboBox> (*editor, id); }

    // A host-side change, then the refresh that brings it to the controls.
    void hostSets (const char* id, float plainValue)
    {
        auto* parameter = processor.parameterMap.at (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        processor.pullParameterSnapshot();
        editor->refreshControlsFromProcessor();
    }

    controls_test::ScopedTemporaryHome home;
    KVQuorbelAudioProcessor processor;
    std::unique_ptr<KVQuorbelAudioProcessorEditor> editor;
};

// The user's actions the other control tests drive the same way.
using editor_test::click;
using editor_test::doubleClick;
using editor_test::pick;
using editor_test::shownText;
using editor_test::type;

inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::ModifierKeys modifiers)
{
    const juce::Point<float> position (5.0f, 5.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, position, now, 2, false);
}

inline void altClick (juce::Slider& knob)
{
    const auto event = mouseEventOn (
        knob, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    knob.mouseDown (event);
    knob.mouseUp (event);
}
} // namespace voice_test
