#pragma once

// Reads what the X server shows and drives its pointer, for programs that check a real
// window: the pointer moved and the left button pressed through the XTest extension, as a
// user's hand would, and the colours a region of the screen shows. Kept free of X11's
// headers, whose macros clash with JUCE's names. Every call opens its own connection, so
// it works from any test without set-up.

#include <cstdint>
#include <optional>

namespace XScreen
{
// Whether an X display is named for real windows (DISPLAY set, as under xvfb-run).
bool hasDisplay();

struct Colour
{
    int red = 0, green = 0, blue = 0;
};

// The mean colour of a rectangle of the default screen; nothing without a display.
std::optional<Colour> meanColour (int x, int y, int width, int height);

// The colour (0xRRGGBB) of one pixel of the default screen, or nothing without a display.
std::optional<std::uint32_t> grabPixel (int x, int y);

// Moves the pointer of the default screen to a point; false without a display or XTest.
bool movePointerTo (int x, int y);

// Presses or releases the left button where the pointer is; false without a display or XTest.
bool setLeftButton (bool pressed);
} // namespace XScreen
