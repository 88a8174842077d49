#pragma once

// A built editor over a processor, with the user's ways into a voice control (typing
// into a knob's text box, double-clicks, Alt-clicks, clicks, picks) done the way the
// framework does them, and the host's way of changing a parameter. HOME points at a
// temporary folder for the fixture's lifetime.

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

// The text box under a knob.
inline juce::Label& textBoxOf (juce::Slider& knob)
{
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;
    throw std::runtime_error ("the knob has no text box");
}

inline juce::String shownText (juce::Slider& knob)
{
    return textBoxOf (knob).getText();
}

// What a finished edit of the text box does: the label reports its new text to the slider.
inline void type (juce::Slider& knob, const juce::String& text)
{
    textBoxOf (knob).setText (text, juce::sendNotificationSync);
}

inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::ModifierKeys modifiers)
{
    const juce::Point<float> position (5.0f, 5.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, position, now, 2, false);
}

inline void doubleClick (juce::Slider& knob)
{
    knob.mouseDoubleClick (mouseEventOn (knob, juce::ModifierKeys::leftButtonModifier));
}

inline void altClick (juce::Slider& knob)
{
    const auto event = mouseEventOn (
        knob, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    knob.mouseDown (event);
    knob.mouseUp (event);
}

// What a mouse click on the button ends in: a toggling button flips its state and
// notifies at once; another runs its click callback.
inline void click (juce::Button& button)
{
    if (button.getClickingTogglesState())
        button.setToggleState (!button.getToggleState(), juce::sendNotification);
    else if (button.onClick != nullptr)
        button.onClick();
}

// A pick from the box's pop-up: the new item, notified at once.
inline void pick (juce::ComboBox& box, int itemId)
{
    box.setSelectedId (itemId, juce::sendNotificationSync);
}
} // namespace voice_test
