#pragma once

// Reads what the X server shows and drives its pointer, for programs that check a real
// window: the pointer moved and the left button pressed through the XTest extension, as a
// user's hand would, and the colours a region of the screen shows; the X errors this
// process received; a window manager and another client that moves the focus, for tests of
// what a plug-in window meets on a desktop; an X server of its own for a test that must meet
// a display no window manager ever ran on. Kept free of X11's headers, whose macros clash
// with JUCE's names. Every call (and every helper object) opens its own connection, so it
// works from any test without set-up.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace XScreen
{
// Whether an X display is named for real windows (DISPLAY set, as under xvfb-run).
bool hasDisplay();

struct Colour
{
    int red = 0, green = 0, blue = 0;
};

// The mean colour of a rectangle of the default screen; nothing without a display.
std::optional<Colour> meanColour (int x, int y, int width, int height);

// The colour (0xRRGGBB) of one pixel of the default screen, or nothing without a display.
std::optional<std::uint32_t> grabPixel (int x, int y);

// Moves the pointer of the default screen to a point; false without a display or XTest.
bool movePointerTo (int x, int y);

// Presses or releases the left button where the pointer is; false without a display or XTest.
bool setLeftButton (bool pressed);

// An X error that a connection of this process received, as the test programs' handler
// (which lets every error pass) recorded it.
struct Error
{
    const void* display = nullptr; // the failing connection (an Xlib Display)
    int errorCode = 0, requestCode = 0, minorCode = 0;
    unsigned long resourceId = 0;
    std::string text;
    bool fromHelper = false; // made by one of the connections below, not by the code under test
};

// The errors recorded since the last call, oldest first.
std::vector<Error> takeErrors();

// Whether this connection is one that the helpers here have open.
bool isHelperConnection (const void* display);

// "BadWindow (invalid Window parameter) on request 15.0, resource 0x201921".
std::string describe (const Error& error);

// Whether a window manager runs on the display now.
bool windowManagerRuns();

// Whether the display knows an atom of this name (asked without creating it).
bool atomExists (const char* name);

// A window manager on the display while the object lives: openbox started for the test
// (and ended by its process id) unless one already runs. Start it after pointing HOME at a
// temporary folder: it keeps its state there.
class WindowManager
{
public:
    WindowManager();
    ~WindowManager();

    // Whether a window manager runs now (ours or one that was there); why not, otherwise.
    bool isRunning() const { return running; }
    const std::string& problem() const { return whyNot; }

    // Whether this object started it (none ran before).
    bool startedHere() const { return started > 0; }

private:
    bool startOpenbox();
    void stopOpenbox();

    pid_t started = -1;
    bool running = false;
    std::string whyNot;
};

// A top-level window of a connection of its own, as a host's window into which a plug-in's view
// is attached (its id is the parent to attach to). Shown or hidden as a host shows or hides
// its window: mapped or unmapped, and waited for until the server (and a window manager, if
// one runs) has done it.
class HostWindow
{
public:
    HostWindow (int x, int y, int width, int height);
    ~HostWindow();

    // 0 without a display.
    unsigned long id() const { return window; }

    // False when the window did not reach that state within two seconds.
    bool setShown (bool shown);

private:
    void* connection = nullptr;
    unsigned long window = 0;
};

// What the server tells of a window.
struct WindowFacts
{
    unsigned long id = 0;
    bool viewable = false;          // mapped, with every ancestor mapped
    unsigned long transientFor = 0; // its WM_TRANSIENT_FOR, 0 without one
};

// Every window anywhere on the screen whose title (WM_NAME) is this, in stacking order.
std::vector<WindowFacts> findWindowsTitled (const std::string& title);

// What the server tells of one window (id 0 when there is no such window).
WindowFacts factsOf (unsigned long window);

// Presses and releases a key (an X key name: "Return", "Escape", "a") where the keyboard focus
// is; false without a display or XTest.
bool pressKey (const char* keyName);

// Another client that moves the input focus, over and over, between a given window and
// short-lived windows of its own that it destroys at once, as a window manager does with
// its frames while windows open and close. Every focus change of the given window reaches
// the clients that track it, and the focus they find can vanish under them. Runs on its
// own thread and connection until destroyed.
class FocusChurn
{
public:
    explicit FocusChurn (unsigned long focusedWindow);
    ~FocusChurn();

    // Focus changes made so far (0 without a display).
    int changes() const { return numChanges.load(); }

private:
    void run (unsigned long focusedWindow);

    std::atomic<bool> stopping{false};
    std::atomic<int> numChanges{0};
    std::thread thread;
};

// An X server of this test's own (Xvfb, ended by its process id) while the object lives. A
// window manager's atoms stay on a server until it ends, so a display that any earlier test
// ran one on no longer shows what a display without one looks like; this one has never seen
// one. A program meets it only in a process of its own (runTest): every connection to a
// server must close before the server ends, and JUCE keeps its own open until its program ends.
class PrivateServer
{
public:
    PrivateServer();
    ~PrivateServer();

    // Whether the server accepts connections; why not, otherwise.
    bool isRunning() const { return pid > 0; }
    const std::string& problem() const { return whyNot; }

    // Runs one test of this test program ("Suite.Name") alone in a new process of it, whose
    // DISPLAY is this server, and waits for it: its exit status (0 when it passed, 128 + N when
    // signal N ended it), or -1 when it did not start or did not end within the given seconds
    // (then it is ended).
    int runTest (const std::string& name, int seconds) const;

private:
    pid_t pid = -1;
    std::string displayName, whyNot;
};

// Whether this process is one that PrivateServer::runTest started, on that server.
bool onPrivateServer();
} // namespace XScreen
