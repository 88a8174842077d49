// JUCE's X connection drops a BadWindow that names another client's window, which can
// vanish at any moment, and reports every other error, its own windows' included; other
// connections of the process keep every error. Needs a display (xvfb-run).

#include "platform/KVXConnection.h"
#include "support/XScreen.h"

#include <gtest/gtest.h>

// Last: X11's macros clash with names above.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xproto.h> // request codes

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

// A round-trip request and a one-way one, both naming the window; the errors on this connection.
std::vector<XScreen::Error> errorsOfRequestsNaming (Display* display, ::Window window)
{
    XScreen::takeErrors();
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    EXPECT_EQ (XQueryTree (display, window, &root, &parent, &children, &numChildren), 0);
    XMapWindow (display, window);
    XSync (display, False);

    std::vector<XScreen::Error> onThisConnection;
    for (auto& error : XScreen::takeErrors())
        if (error.display == display)
            onThisConnection.push_back (error);
    return onThisConnection;
}
} // namespace

TEST (XConnection, DropsBadWindowOnAVanishedWindowOfAnotherClientButReportsOneOnItsOwnWindow)
{
    if (!XScreen::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto* const display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    KVXConnection::tolerateVanishedForeignWindows();
    KVXConnection::tolerateVanishedForeignWindows(); // a second editor's call must not chain to itself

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

    // Other errors pass as before.
    XScreen::takeErrors();
    XFree (XGetAtomName (display, (Atom)0x7ffffff));
    XSync (display, False);
    const auto atomErrors = XScreen::takeErrors();
    ASSERT_EQ (atomErrors.size(), 1u);
    EXPECT_EQ (atomErrors[0].display, display);
    EXPECT_EQ (atomErrors[0].errorCode, BadAtom);
}

TEST (XConnection, LeavesTheErrorsOfEveryOtherConnectionToTheProcesssHandler)
{
    if (!XScreen::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    ASSERT_NE (juce::XWindowSystem::getInstance()->getDisplay(), nullptr);
    KVXConnection::tolerateVanishedForeignWindows();

    // As the host's connection: its request on the same kind of vanished window still fails loudly.
    auto* const host = XOpenDisplay (nullptr);
    ASSERT_NE (host, nullptr);
    const auto foreign = vanishedWindowOfAnotherClient();
    const auto errors = errorsOfRequestsNaming (host, foreign);
    XCloseDisplay (host);

    ASSERT_EQ (errors.size(), 2u);
    for (const auto& error : errors)
    {
        EXPECT_EQ (error.errorCode, BadWindow);
        EXPECT_EQ (error.resourceId, foreign);
    }
}
