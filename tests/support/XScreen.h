#pragma once

// Reads what the X server shows and moves its pointer, for programs that check a real
// window. Kept free of X11's headers, whose macros clash with JUCE's names.

#include <cstdint>
#include <optional>

namespace XScreen
{
// The colour (0xRRGGBB) of one pixel of the default screen, or nothing without a display.
std::optional<std::uint32_t> grabPixel (int x, int y);

// Moves the pointer of the default screen to a point; false without a display.
bool movePointerTo (int x, int y);
} // namespace XScreen
