#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws rotary knobs as black analog knobs with a turned-metal cap, knurling that
// turns with the value and a white pointer, in fixed colours computed from the
// bounds at each paint. Holds no state; ignores the slider's colours, enabled
// state and mouse state on purpose, so a knob always looks the same for a value.
// Linear sliders and everything else are the base look-and-feel's.
class KVAnalogKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KVAnalogKnobLookAndFeel();

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Label* createSliderTextBox (juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVAnalogKnobLookAndFeel)
};
