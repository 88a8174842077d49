#pragma once

// Real input and real pixels of the X server the tests run on (xvfb-run): the mouse moved
// and pressed through the XTest extension, as a user's hand would, and the colours a
// region of the screen shows. Kept free of X11's headers, whose macros clash with JUCE's
// names. Every call opens its own connection, so it works from any test without set-up.

#include <cstdint>
#include <optional>

namespace e2e
{
struct ScreenColour
{
    int red = 0, green = 0, blue = 0;
};

// False without a display or without the XTest extension.
bool moveMouseTo (int x, int y);
bool setLeftButton (bool pressed);

// The mean colour of a rectangle of the screen; nothing without a display.
std::optional<ScreenColour> meanScreenColour (int x, int y, int width, int height);
} // namespace e2e
