#pragma once

// Reads what the X server shows, for tests that check a real window's pixels. Kept free of
// X11's headers, whose macros clash with JUCE's names.

#include <cstdint>
#include <optional>

namespace e2e
{
// The colour (0xRRGGBB) of one pixel of the default screen, or nothing without a display.
std::optional<std::uint32_t> grabScreenPixel (int x, int y);
} // namespace e2e
