#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A look-and-feel for combo boxes too narrow for the standard layout, whose 30 px
// arrow zone would leave no room for a short item text: the arrow shrinks to a
// 12 px zone at the right edge and the text takes the rest. Colours, fonts and the
// pop-up are the base look-and-feel's.
class KVCompactComboLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr int arrowZoneWidth = 12;

    KVCompactComboLookAndFeel() = default;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVCompactComboLookAndFeel)
};
