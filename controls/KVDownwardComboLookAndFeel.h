#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A look-and-feel whose combo-box pop-ups prefer to open downwards, for a box
// near the top of the window whose list would otherwise cover it. It changes
// nothing else: colours and drawing are the base look-and-feel's.
class KVDownwardComboLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KVDownwardComboLookAndFeel();

    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVDownwardComboLookAndFeel)
};
