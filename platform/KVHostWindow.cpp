// JUCE declares its X11 windowing only with X11's headers, whose macros clash with JUCE's
// names, so this file includes nothing else of the plug-in's.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/KVHostWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
namespace
{
// Through the Xlib that JUCE loaded at run time: the plug-in links no X11 library.
juce::X11Symbols& xlib()
{
    return *juce::X11Symbols::getInstance();
}

::Display* display()
{
    auto* const windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

::Window nativeWindowOf (const juce::Component& component)
{
    auto* const peer = component.getPeer();
    return peer != nullptr ? (::Window)peer->getNativeHandle() : 0;
}

bool hasProperty (::Display* connection, ::Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const auto read = xlib().xGetWindowProperty (connection, window, property, 0, 0, False, AnyPropertyType, &type,
                                                 &format, &count, &remaining, &data);
    if (data != nullptr)
        xlib().xFree (data);
    return read == Success && type != None;
}

// Deeper than any host nests its plug-in windows; a guard against a tree that changes under the walk.
constexpr int maximumDepth = 32;
} // namespace

bool KVHostWindow::nothingCanBeSeen (const juce::Component& component)
{
    const auto window = nativeWindowOf (component);
    if (window == 0)
        return false;
    if (!component.isShowing())
        return true;

    auto* const connection = display();
    if (connection == nullptr)
        return false;

    // Viewable means mapped with every ancestor mapped: one answer for the whole chain.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes{};
    if (xlib().xGetWindowAttributes (connection, window, &attributes) == 0)
        return true;
    return attributes.map_state != IsViewable;
}

juce::pointer_sized_uint KVHostWindow::topLevelWindowHolding (const juce::Component& component)
{
    auto window = nativeWindowOf (component);
    auto* const connection = display();
    if (window == 0 || connection == nullptr)
        return 0;

    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // Only an atom the server knows: without a window manager there may be no WM_STATE, and a
    // request naming a missing atom fails (BadAtom) where the host's error handler sees it.
    const auto managedMark = xlib().xInternAtom (connection, "WM_STATE", True);

    for (int depth = 0; depth < maximumDepth; ++depth)
    {
        if (managedMark != None && hasProperty (connection, window, managedMark))
            return (juce::pointer_sized_uint)window;

        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int numChildren = 0;
        if (xlib().xQueryTree (connection, window, &root, &parent, &children, &numChildren) == 0)
            return 0;
        if (children != nullptr)
            xlib().xFree (children);

        if (parent == 0 || parent == root)
            return (juce::pointer_sized_uint)window;
        window = parent;
    }
    return (juce::pointer_sized_uint)window;
}

void KVHostWindow::makeTransientFor (juce::Component& topLevel, juce::pointer_sized_uint window)
{
    const auto dialogWindow = nativeWindowOf (topLevel);
    auto* const connection = display();
    if (dialogWindow == 0 || window == 0 || connection == nullptr || dialogWindow == (::Window)window)
        return;

    // Both atoms are predefined, so they exist on every server.
    const auto owner = (::Window)window;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    xlib().xChangeProperty (connection, dialogWindow, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*> (&owner), 1);
}
#else
bool KVHostWindow::nothingCanBeSeen (const juce::Component& component)
{
    return component.getPeer() != nullptr && !component.isShowing();
}

juce::pointer_sized_uint KVHostWindow::topLevelWindowHolding (const juce::Component&)
{
    return 0;
}

void KVHostWindow::makeTransientFor (juce::Component&, juce::pointer_sized_uint) {}
#endif
