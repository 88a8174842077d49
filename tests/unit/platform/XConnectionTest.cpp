// JUCE's X connection drops a BadWindow that names another client's window, which can
// vanish at any moment, and a BadAtom that names atom None, which never exists, and reports
// every other error, its own windows' and any other atom's included; other connections of
// the process keep every error. Needs a display (xvfb-run).

#include "platform/KVXConnection.h"
#include "support/XScreen.h"

#include <gtest/gtest.h>

// Last: X11's macros clash with names above.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xatom.h>
#include <X11/Xproto.h> // request codes

// A plug-in instance, made where X11's macros do not reach the processor's header.
std::shared_ptr<void> makePluginInstance();

namespace
{
// A window that another connection made and destroyed, as a window manager does with a frame.
::Window vanishedWindowOfAnotherClient()
{
    auto* other = XOpenDisplay (nullptr);
    if (other == nullptr)
        return 0;
    const auto window = XCreateSimpleWindow (other, DefaultRootWindow (other), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow (other, window);
    XSync (other, False);
    XCloseDisplay (other);
    return window;
}

// The errors on this connection of what the requests sent.
template<typename Requests>
std::vector<XScreen::Error> errorsOf (Display* display, Requests&& requests)
{
    XScreen::takeErrors();
    requests();
    XSync (display, False);

    std::vector<XScreen::Error> onThisConnection;
    for (auto& error : XScreen::takeErrors())
        if (error.display == display)
            onThisConnection.push_back (error);
    return onThisConnection;
}

// A round-trip request and a one-way one, both naming the window; the errors on this connection.
std::vector<XScreen::Error> errorsOfRequestsNaming (Display* display, ::Window window)
{
    return errorsOf (display,
                     [&]
                     {
                         ::Window root = 0, parent = 0, *children = nullptr;
                         unsigned int numChildren = 0;
                         EXPECT_EQ (XQueryTree (display, window, &root, &parent, &children, &numChildren), 0);
                         XMapWindow (display, window);
                     });
}

// Past every atom the server has given out (ids count up from 1).
constexpr Atom unknownAtom = 0x7ffffff;

// Reads a property of the root window as JUCE does, with this property and type atom.
void readRootProperty (Display* display, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty (display, DefaultRootWindow (display), property, 0, 4, False, type, &actualType, &format, &count,
                        &remaining, &data);
    if (data != nullptr)
        XFree (data);
}

// Requests that name an atom, as JUCE's windowing names the window manager's, and the
// request that fails on it.
struct AtomRequest
{
    const char* what;
    Atom atom;
    int requestCode;
    void (*send) (Display*, Atom);
};

const AtomRequest atomRequests[] = {
    {"GetProperty of atom None", None, X_GetProperty,
     [] (Display* d, Atom a) { readRootProperty (d, a, XA_CARDINAL); }},
    {"ChangeProperty of atom None", None, X_ChangeProperty,
     [] (Display* d, Atom a)
     {
         const long value = 2;
         XChangeProperty (d, DefaultRootWindow (d), a, XA_CARDINAL, 32, PropModeReplace, (const unsigned char*)&value,
                          1);
     }},
    {"DeleteProperty of atom None", None, X_DeleteProperty,
     [] (Display* d, Atom a) { XDeleteProperty (d, DefaultRootWindow (d), a); }},
    {"GetProperty of an unknown atom", unknownAtom, X_GetProperty,
     [] (Display* d, Atom a) { readRootProperty (d, a, XA_CARDINAL); }},
    {"GetProperty of an unknown type", unknownAtom, X_GetProperty,
     [] (Display* d, Atom a) { readRootProperty (d, XA_WM_NAME, a); }},
    {"GetAtomName of an unknown atom", unknownAtom, X_GetAtomName,
     [] (Display* d, Atom a) { XFree (XGetAtomName (d, a)); }},
};
} // namespace

TEST (XConnection, DropsBadWindowOnAVanishedWindowOfAnotherClientButReportsOneOnItsOwnWindow)
{
    if (!XScreen::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto* const display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    KVXConnection::absorbForeignWindowAndMissingAtomErrors();
    KVXConnection::absorbForeignWindowAndMissingAtomErrors(); // a second editor's call must not chain to itself

    const auto foreign = vanishedWindowOfAnotherClient();
    ASSERT_NE (foreign, 0u);
    for (const auto& error : errorsOfRequestsNaming (display, foreign))
        ADD_FAILURE() << "reported: " << XScreen::describe (error);

    // A request on a window of its own that is gone is a fault of the plug-in: reported.
    const auto own = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow (display, own);
    const auto errors = errorsOfRequestsNaming (display, own);
    ASSERT_EQ (errors.size(), 2u);
    for (const auto& error : errors)
    {
        EXPECT_EQ (error.errorCode, BadWindow);
        EXPECT_EQ (error.resourceId, own);
    }
    EXPECT_EQ (errors[0].requestCode, X_QueryTree);
    EXPECT_EQ (errors[1].requestCode, X_MapWindow);

    // Other errors pass as before, another client's ids included.
    const auto others = errorsOf (display, [&] { XFreePixmap (display, foreign); });
    ASSERT_EQ (others.size(), 1u);
    EXPECT_EQ (others[0].errorCode, BadPixmap);
    EXPECT_EQ (others[0].resourceId, foreign);
}

TEST (XConnection, DropsBadAtomOnAtomNoneButReportsOneOnAnyOtherAtom)
{
    if (!XScreen::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto* const display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    KVXConnection::absorbForeignWindowAndMissingAtomErrors();

    for (const auto& request : atomRequests)
    {
        SCOPED_TRACE (request.what);
        const auto errors = errorsOf (display, [&] { request.send (display, request.atom); });
        if (request.atom == None)
        {
            for (const auto& error : errors)
                ADD_FAILURE() << "reported: " << XScreen::describe (error);
            continue;
        }
        if (errors.size() != 1)
        {
            ADD_FAILURE() << errors.size() << " errors reported instead of 1";
            continue;
        }
        EXPECT_EQ (errors[0].errorCode, BadAtom);
        EXPECT_EQ (errors[0].requestCode, request.requestCode);
        EXPECT_EQ (errors[0].resourceId, request.atom);
    }

    // The window rule holds beside the atom rule, whichever was installed first.
    KVXConnection::absorbForeignWindowAndMissingAtomErrors();
    for (const auto& error : errorsOfRequestsNaming (display, vanishedWindowOfAnotherClient()))
        ADD_FAILURE() << "reported: " << XScreen::describe (error);
}

TEST (XConnection, APluginInstanceAbsorbsBeforeAnyEditorOpens)
{
    if (!XScreen::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    // JUCE's connection reads other clients' windows (the settings daemon's) from the start,
    // so the rules must hold once an instance exists, window or not.
    auto* const display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    const auto instance = makePluginInstance();

    for (const auto& error : errorsOfRequestsNaming (display, vanishedWindowOfAnotherClient()))
        ADD_FAILURE() << "reported: " << XScreen::describe (error);
    for (const auto& error : errorsOf (display, [&] { readRootProperty (display, None, XA_CARDINAL); }))
        ADD_FAILURE() << "reported: " << XScreen::describe (error);
}

TEST (XConnection, LeavesTheErrorsOfEveryOtherConnectionToTheProcesssHandler)
{
    if (!XScreen::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    ASSERT_NE (juce::XWindowSystem::getInstance()->getDisplay(), nullptr);
    KVXConnection::absorbForeignWindowAndMissingAtomErrors();

    // As the host's connection: its requests on the same kind of vanished window, and on atom
    // None, still fail loudly.
    auto* const host = XOpenDisplay (nullptr);
    ASSERT_NE (host, nullptr);
    const auto foreign = vanishedWindowOfAnotherClient();
    const auto errors = errorsOfRequestsNaming (host, foreign);
    const auto atomErrors = errorsOf (host, [&] { readRootProperty (host, None, XA_CARDINAL); });
    XCloseDisplay (host);

    ASSERT_EQ (errors.size(), 2u);
    for (const auto& error : errors)
    {
        EXPECT_EQ (error.errorCode, BadWindow);
        EXPECT_EQ (error.resourceId, foreign);
    }
    ASSERT_EQ (atomErrors.size(), 1u);
    EXPECT_EQ (atomErrors[0].errorCode, BadAtom);
    EXPECT_EQ (atomErrors[0].resourceId, (unsigned long)None);
}
