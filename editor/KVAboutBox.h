#pragma once

#include "editor/KVDialogTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The ABOUT box: a themed alert window with the product's name, version and maker, and one
// OK button, opened over the editor like every other dialog of the editor.
namespace KVAboutBox
{
inline constexpr const char* title = "ABOUT ORNEX";

// One item per line; every line but the last ends with a line feed.
juce::String message();
} // namespace KVAboutBox

// The about box centred over `openedOver` (the screen's centre when null), ready to be shown;
// OK, Return or Escape closes it.
std::unique_ptr<KVDialogWindow> createAboutBox (juce::Component* openedOver);
