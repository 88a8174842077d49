#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace XScreen
{
namespace
{
// A connection for one call; the server has seen everything it was sent when it closes.
class Connection
{
public:
    Connection()
        : display (XOpenDisplay (nullptr))
    {
    }

    ~Connection()
    {
        if (display != nullptr)
        {
            XSync (display, False);
            XCloseDisplay (display);
        }
    }

    bool hasXTest() const
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        return display != nullptr && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
    }

    Display* const display;
};

// The 0..255 value of the channel that a visual's mask selects.
int channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    return (int)(((pixel & mask) >> shift) * 255u / (mask >> shift));
}
} // namespace

bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && display[0] != 0;
}

std::optional<Colour> meanColour (int x, int y, int width, int height)
{
    Connection connection;
    if (connection.display == nullptr || width <= 0 || height <= 0)
        return std::nullopt;

    XSync (connection.display, False);
    XImage* image = XGetImage (connection.display, DefaultRootWindow (connection.display), x, y, (unsigned)width,
                               (unsigned)height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return std::nullopt;

    long red = 0, green = 0, blue = 0;
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            const auto pixel = XGetPixel (image, column, row);
            red += channel (pixel, image->red_mask);
            green += channel (pixel, image->green_mask);
            blue += channel (pixel, image->blue_mask);
        }
    }
    XDestroyImage (image);

    const auto count = (long)width * height;
    return Colour{(int)(red / count), (int)(green / count), (int)(blue / count)};
}

std::optional<std::uint32_t> grabPixel (int x, int y)
{
    const auto colour = meanColour (x, y, 1, 1);
    if (!colour)
        return std::nullopt;
    return (std::uint32_t) ((colour->red << 16) | (colour->green << 8) | colour->blue);
}

bool movePointerTo (int x, int y)
{
    Connection connection;
    return connection.hasXTest() && XTestFakeMotionEvent (connection.display, -1, x, y, CurrentTime) != 0;
}

bool setLeftButton (bool pressed)
{
    Connection connection;
    return connection.hasXTest() &&
           XTestFakeButtonEvent (connection.display, Button1, pressed ? True : False, CurrentTime) != 0;
}
} // namespace XScreen
