// Under a bare X server (no window manager) some requests fail harmlessly; X's
// default handler would end the test program on them. Kept apart from JUCE's
// headers, whose names clash with X11's macros.

#include <X11/Xlib.h>

static int ignoreXError (Display*, XErrorEvent*) { return 0; }

void installXErrorHandler()
{
    XSetErrorHandler (ignoreXError);
}
