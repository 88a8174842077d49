/*
 * Passes on the base class's combo-box pop-up options with only the preferred direction set to
 * downwards; the constructor pins the default sans-serif typeface through KVTypeface.
 */
#include "controls/KVDownwardComboLookAndFeel.h"
#include "controls/KVTypeface.h"

KVDownwardComboLookAndFeel::KVDownwardComboLookAndFeel()
{
    KVTypeface::pinDefaultSansSerif (*this);
}

juce::PopupMenu::Options KVDownwardComboLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                                     juce::Label& label)
{
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label)
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
}
