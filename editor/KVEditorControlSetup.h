#pragma once

#include "controls/KVPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Small set-up steps that the editor's section builders share.
namespace KVEditorControlSetup
{
// A rotary knob with an editable text box below it; the caller gives it the knob style.
inline void setupRotaryKnob (juce::Slider& knob, int textBoxWidth, int textBoxHeight)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
}

// The interface's colours for a text button that lights while on.
inline void styleTextButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, KVPalette::button);
    button.setColour (juce::TextButton::buttonOnColourId, KVPalette::accent);
    button.setColour (juce::TextButton::textColourOffId, KVPalette::text);
    button.setColour (juce::TextButton::textColourOnId, KVPalette::textOnAccent);
}

// Both thumbs of a range slider at once, without notification: set one after the other, a
// new minimum above the old maximum would be clamped to it.
inline void showRange (juce::Slider& slider, int minimum, int maximum)
{
    slider.setMinAndMaxValues (minimum, maximum, juce::dontSendNotification);
}

} // namespace KVEditorControlSetup
