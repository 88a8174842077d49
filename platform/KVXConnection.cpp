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

// The ids a connection allocates share its resource base.
bool namesAWindowOfAnotherClient (const Display& display, const XErrorEvent& error)
{
    return (error.resourceid & ~display.resource_mask) != display.resource_base;
}

// A BadAtom carries the value that named no atom.
bool namesNoAtom (const Display&, const XErrorEvent& error)
{
    return error.resourceid == None;
}

// Xlib asks this before it reports an error of this code on JUCE's connection; False drops
// the error. What was there before still decides the rest.
template<int errorCode, bool (*absorbs) (const Display&, const XErrorEvent&)>
struct Absorption
{
    static inline ErrorConversion previous = nullptr;

    static Bool reportUnlessAbsorbed (Display* display, XErrorEvent* event, xError* wire)
    {
        if (absorbs (*display, *event))
            return False;
        return previous != nullptr ? previous (display, event, wire) : True;
    }

    template<typename SetConversion>
    static void install (SetConversion setConversion, Display* display)
    {
        // A connection only: the process-wide error handler stays the host's.
        const auto replaced = setConversion (display, errorCode, reportUnlessAbsorbed);
        if (replaced != reportUnlessAbsorbed)
            previous = replaced;
    }
};

void absorbOn (Display* display)
{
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
        Absorption<BadWindow, namesAWindowOfAnotherClient>::install (setConversion, display);
        Absorption<BadAtom, namesNoAtom>::install (setConversion, display);
    }
    dlclose (xlib);
}
} // namespace

void KVXConnection::absorbForeignWindowAndMissingAtomErrors()
{
    absorbOn (juce::XWindowSystem::getInstance()->getDisplay());
}

void KVXConnection::absorbIfConnected()
{
    const auto absorbOnJucesConnection = []
    {
        if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
            absorbOn (windowSystem->getDisplay());
    };

    // JUCE reads other clients' windows (the settings daemon's) before any editor opens, on
    // its message thread: until a view attaches to the host's run loop, that is a thread of
    // the plug-in's own, not the one that creates instances.
    auto* const messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return;
    if (messageManager->isThisTheMessageThread())
        absorbOnJucesConnection();
    else
        juce::MessageManager::callAsync (absorbOnJucesConnection);
}
#else
void KVXConnection::absorbForeignWindowAndMissingAtomErrors() {}
void KVXConnection::absorbIfConnected() {}
#endif
