#pragma once

// The plug-in's own X connection (JUCE's, inside the host's process). JUCE's X11 windowing
// names windows of other clients: it walks up from the window that holds the input focus
// when a focus change arrives, and up from its own window through the host's and the
// window manager's windows when a top-level window moves. Any of those can be destroyed by
// its owner between two such requests, which then fails with BadWindow; Xlib hands that to
// the process's one error handler, and a GTK host ends the whole program on it. No order
// of our own requests avoids that race, so the connection absorbs exactly those errors.
namespace KVXConnection
{
// Makes a BadWindow error that names a window of another client end on JUCE's connection.
// One that names a window of the plug-in's own still reaches the host's handler, as every
// other error does. Any number of calls, from the message thread; nothing without X11.
void tolerateVanishedForeignWindows();
} // namespace KVXConnection
