#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace XScreen
{
namespace
{
// The 8-bit value of the channel that a visual's mask selects.
std::uint32_t channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const auto maximum = mask >> shift;
    return (std::uint32_t) (((pixel & mask) >> shift) * 255u / maximum);
}
} // namespace

std::optional<std::uint32_t> grabPixel (int x, int y)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::nullopt;

    XSync (display, False);
    std::optional<std::uint32_t> colour;
    if (XImage* image = XGetImage (display, DefaultRootWindow (display), x, y, 1, 1, AllPlanes, ZPixmap))
    {
        const auto pixel = XGetPixel (image, 0, 0);
        colour = (channel (pixel, image->red_mask) << 16) | (channel (pixel, image->green_mask) << 8) |
                 channel (pixel, image->blue_mask);
        XDestroyImage (image);
    }
    XCloseDisplay (display);
    return colour;
}

bool movePointerTo (int x, int y)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, x, y);
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}
} // namespace XScreen
