#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Text is drawn with one fixed sans-serif face, so the panel (and every picture
// taken of it) does not change when another font package gets installed.
// JUCE resolves fonts through the *default* look-and-feel only, so pinning a
// look-and-feel that is not the default has no effect on text.
namespace KVTypeface
{
inline constexpr const char* defaultSansSerifName = "DejaVu Sans";

void pinDefaultSansSerif (juce::LookAndFeel& lookAndFeel);

// Pins JUCE's current default look-and-feel.
void pinDefaultSansSerif();
} // namespace KVTypeface
