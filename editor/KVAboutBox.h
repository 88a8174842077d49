#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The ABOUT box: a themed, modal alert window with the product's name, version
// and maker, and one OK button, opened over the editor. It is not tied to the editor's
// lifetime: once open it lives until dismissed, and it deletes itself then.
namespace KVAboutBox
{
inline constexpr const char* title = "ABOUT ORNEX";

// One item per line; every line but the last ends with a line feed.
juce::String message();
} // namespace KVAboutBox

// Opens the about box centred over `openedOver` (the screen's centre when null) and
// returns at once; OK, Return or Escape closes and deletes it.
void showAboutBox (juce::Component* openedOver);
