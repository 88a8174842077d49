#pragma once

#include "editor/KVDialogTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>

// Small set-up steps that the editor's section builders share.
namespace KVEditorControlSetup
{
// Items numbered from 1 in the given order.
inline void addItems (juce::ComboBox& box, std::initializer_list<const char*> texts)
{
    int id = 1;
    for (const auto* text : texts)
        box.addItem (text, id++);
}

// A knob's double-click (and Alt-click) value, then its first value without notification,
// shown in the knob's own text form even when the value did not change.
inline void startAt (juce::Slider& knob, double value, double doubleClickValue)
{
    knob.setDoubleClickReturnValue (true, doubleClickValue);
    knob.setValue (value, juce::dontSendNotification);
    knob.updateText();
}

// A rotary knob with an editable text box below it; the caller gives it the knob style.
inline void setupRotaryKnob (juce::Slider& knob, int textBoxWidth, int textBoxHeight)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
}

// The interface's colours for a text button that lights while on.
inline void styleTextButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, KVThemeColours::button);
    button.setColour (juce::TextButton::buttonOnColourId, KVThemeColours::accent);
    button.setColour (juce::TextButton::textColourOffId, KVThemeColours::text);
    button.setColour (juce::TextButton::textColourOnId, KVThemeColours::textOnAccent);
}

// Both thumbs of a range slider at once, without notification: set one after the other, a
// new minimum above the old maximum would be clamped to it.
inline void showRange (juce::Slider& slider, int minimum, int maximum)
{
    slider.setMinAndMaxValues (minimum, maximum, juce::dontSendNotification);
}

// The loop-length box lists 8, 4, 3 and 2 steps; any other length shows as 8.
inline int loopLengthToItemId (int steps)
{
    switch (steps)
    {
    case 4:
        return 2;
    case 3:
        return 3;
    case 2:
        return 4;
    default:
        return 1;
    }
}
} // namespace KVEditorControlSetup
