#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dark theme of ORNEX's dialogs, and the interface's base colours that the
// editor's own text buttons share. It colours an existing window; it does not
// restyle fonts or layout.
namespace KVThemeColours
{
inline const juce::Colour dialogBackground{0xff121618};
inline const juce::Colour button{0xff1d2428};
inline const juce::Colour outline{0xff495054};
inline const juce::Colour text{0xffe1e2de};
inline const juce::Colour accent{0xffff6717};
inline const juce::Colour textOnAccent{0xff050c0f};

inline const juce::Colour textFieldBackground{0xff0c0f11};
inline const juce::Colour textHighlight{0x8cff6717};
} // namespace KVThemeColours

// Colours the window, its editable text fields and every button it holds at the
// moment of the call, so call it after the buttons and fields have been added.
void applyDialogTheme (juce::AlertWindow& window);
