#pragma once

// The plug-in's own X connection (JUCE's, inside the host's process). Xlib hands every failed
// request of it to the process's one error handler, and a GTK host ends the whole program on
// the first. Two kinds fail in JUCE's X11 windowing through no fault of ours, and no order of
// our own requests avoids them, so the connection absorbs exactly those:
// - BadWindow on another client's window: JUCE walks up from the window that holds the input
//   focus when a focus change arrives, and up from its own window through the host's and the
//   window manager's windows when a top-level window moves; any of those can be destroyed by
//   its owner between two such requests.
// - BadAtom on atom None: JUCE looks up the window manager's atoms once, when its connection
//   opens, without creating them, and then names the missing ones as None in its requests
//   about the manager's properties; on a server without a window manager (a minimal or
//   remote session, a kiosk, a test display) those atoms do not exist. None is never an
//   atom, so such a request can only ever fail; an atom the server gave out is never freed
//   while the connection lives, so a BadAtom on any other value is a real fault and stays.
namespace KVXConnection
{
// Makes those errors end on JUCE's connection; a BadWindow on a window of the plug-in's
// own, a BadAtom on any other value, and every other error still reach the host's handler.
// Any number of calls, from the message thread; nothing without X11.
void absorbForeignWindowAndMissingAtomErrors();

// The same, from any thread, on JUCE's message thread (now or soon), and only when JUCE
// already holds its connection, so it never opens one (a host without a display).
void absorbIfConnected();
} // namespace KVXConnection
