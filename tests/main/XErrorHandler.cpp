// Under a bare X server (no window manager) some requests fail harmlessly; X's
// default handler would end the test program on them. So the handler lets every
// error pass, and records it, so a test can judge the errors of one connection
// (XScreen::takeErrors). Kept apart from JUCE's headers, whose names clash with
// X11's macros.

#include "../support/XScreen.h"

#include <X11/Xlib.h>

#include <mutex>
#include <utility>

namespace
{
std::mutex recordedLock;
std::vector<XScreen::Error> recorded;

// A test that never takes its errors must not grow the list without end.
constexpr size_t maxRecorded = 10000;

int recordXError (Display* display, XErrorEvent* event)
{
    // No requests from here: Xlib holds the failing connection while it reports.
    char text[160] = {};
    XGetErrorText (display, event->error_code, text, (int)sizeof (text));

    const std::lock_guard<std::mutex> lock (recordedLock);
    if (recorded.size() < maxRecorded)
        recorded.push_back ({display, event->error_code, event->request_code, event->minor_code, event->resourceid,
                             text, XScreen::isHelperConnection (display)});
    return 0;
}
} // namespace

void installXErrorHandler()
{
    XSetErrorHandler (recordXError);
}

namespace XScreen
{
std::vector<Error> takeErrors()
{
    const std::lock_guard<std::mutex> lock (recordedLock);
    return std::exchange (recorded, {});
}
} // namespace XScreen
