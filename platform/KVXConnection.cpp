// JUCE declares its X11 windowing only with X11's headers, whose macros clash with JUCE's
// names, so this file includes nothing else of the plug-in's.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/KVXConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>

// Last: it defines min and max as macros.
#include <X11/Xlibint.h>

namespace
{
using ErrorConversion = Bool (*) (Display*, XErrorEvent*, xError*);
ErrorConversion previousConversion = nullptr;

// Xlib asks this before it reports a BadWindow of JUCE's connection; False drops the error.
// The ids a connection allocates share its resource base.
Bool reportUnlessForeignWindow (Display* display, XErrorEvent* event, xError* wire)
{
    if ((event->resourceid & ~display->resource_mask) != display->resource_base)
        return False;
    return previousConversion != nullptr ? previousConversion (display, event, wire) : True;
}
} // namespace

void KVXConnection::tolerateVanishedForeignWindows()
{
    auto* const display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;

    // JUCE reaches Xlib through the copy it loaded at run time, and so does this: the
    // plug-in links no X11 library.
    auto* const xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr)
        return;

    using SetConversion = ErrorConversion (*) (Display*, int, ErrorConversion);
    if (auto setConversion = reinterpret_cast<SetConversion> (dlsym (xlib, "XESetWireToError")))
    {
        // A connection only: the process-wide error handler stays the host's.
        const auto previous = setConversion (display, BadWindow, reportUnlessForeignWindow);
        if (previous != reportUnlessForeignWindow)
            previousConversion = previous;
    }
    dlclose (xlib);
}
#else
void KVXConnection::tolerateVanishedForeignWindows() {}
#endif
