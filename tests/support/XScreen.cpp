/*
 * Puts Xlib and XTest calls behind the plain types of XScreen.h. The functions that talk to the
 * server each open a short-lived Connection and sync it on closing, while HostWindow and
 * FocusChurn keep one for their lifetime. Every open connection is recorded in a shared,
 * mutex-guarded set, so isHelperConnection can tell these connections' errors from those of the
 * code under test. Child programs (openbox, Xvfb and this test program itself) start through
 * spawnProgram and are reaped or ended through hasEnded and endProcess. ErrorLog captures their
 * errors to explain a failure.
 */
#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to children so that they inherit this process's environment, including a temporary HOME.
extern char** environ;

namespace XScreen
{
namespace
{
// Guards helperConnections, which the FocusChurn thread and a test's own thread can change at the
// same time.
std::mutex helperConnectionsLock;
// Every Display that a Connection of this file has open, keyed by address.
std::set<const void*> helperConnections;

// A connection for one call, or for a helper's life; the server has seen everything it was
// sent when it closes.
class Connection
{
public:
    // XOpenDisplay with no name uses DISPLAY and gives null when no server can be opened; every
    // user checks for that.
    Connection()
        : display (XOpenDisplay (nullptr))
    {
        if (display != nullptr)
        {
            const std::lock_guard<std::mutex> lock (helperConnectionsLock);
            helperConnections.insert (display);
        }
    }

    ~Connection()
    {
        if (display != nullptr)
        {
            // Makes the server process every request sent, and report any error, before the close.
            XSync (display, False);
            XCloseDisplay (display);
            const std::lock_guard<std::mutex> lock (helperConnectionsLock);
            // Erased only after the close, so an error delivered while closing still counts as a
            // helper's.
            helperConnections.erase (display);
        }
    }

    bool hasXTest() const
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // The four outputs are unused; only whether the extension exists matters.
        return display != nullptr && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
    }

    Display* const display;
};

// The 0..255 value of the channel that a visual's mask selects.
int channel (unsigned long pixel, unsigned long mask)
{
    // A visual without this channel reads as 0, and the shift loop below would never end on a zero
    // mask.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    // For a 16-bit red mask 0xF800 the shift is 11 and the field spans 0..31, so a field of 31
    // gives 255 and a field of 16 gives 16*255/31 = 131.
    return (int)(((pixel & mask) >> shift) * 255u / (mask >> shift));
}
} // namespace

bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    // An empty DISPLAY counts as no display.
    return display != nullptr && display[0] != 0;
}

std::optional<Colour> meanColour (int x, int y, int width, int height)
{
    Connection connection;
    // A zero or negative size gives nothing, which also keeps the division below from dividing by
    // zero.
    if (connection.display == nullptr || width <= 0 || height <= 0)
        return std::nullopt;

    XSync (connection.display, False);
    // Xlib fails, and this gives null, for a rectangle that does not lie wholly on the root
    // window.
    XImage* image = XGetImage (connection.display, DefaultRootWindow (connection.display), x, y, (unsigned)width,
                               (unsigned)height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return std::nullopt;

    // Each pixel adds at most 255 per channel, so long sums hold large rectangles.
    long red = 0, green = 0, blue = 0;
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            const auto pixel = XGetPixel (image, column, row);
            red += channel (pixel, image->red_mask);
            green += channel (pixel, image->green_mask);
            blue += channel (pixel, image->blue_mask);
        }
    }
    XDestroyImage (image);

    const auto count = (long)width * height;
    // Integer division truncates: two pixels with red 255 and 0 average to 127.
    return Colour{(int)(red / count), (int)(green / count), (int)(blue / count)};
}

std::optional<std::uint32_t> grabPixel (int x, int y)
{
    const auto colour = meanColour (x, y, 1, 1);
    if (!colour)
        return std::nullopt;
    // Red 255, green 128 and blue 0 pack to 0xFF8000.
    return (std::uint32_t) ((colour->red << 16) | (colour->green << 8) | colour->blue);
}

bool movePointerTo (int x, int y)
{
    Connection connection;
    // Screen -1 means the connection's current screen, and CurrentTime means no delay. The
    // destructor's XSync delivers the event before this returns.
    return connection.hasXTest() && XTestFakeMotionEvent (connection.display, -1, x, y, CurrentTime) != 0;
}

bool setLeftButton (bool pressed)
{
    Connection connection;
    // A click takes two calls: true presses the button and false releases it.
    return connection.hasXTest() &&
           XTestFakeButtonEvent (connection.display, Button1, pressed ? True : False, CurrentTime) != 0;
}

bool isHelperConnection (const void* display)
{
    const std::lock_guard<std::mutex> lock (helperConnectionsLock);
    return helperConnections.count (display) != 0;
}

std::string describe (const Error& error)
{
    char numbers[96];
    // 96 bytes hold the fixed text with two ints and a 64-bit hexadecimal id.
    std::snprintf (numbers, sizeof (numbers), " on request %d.%d, resource 0x%lx", error.requestCode, error.minorCode,
                   error.resourceId);
    return error.text + numbers;
}

// The window that a running window manager names on the root window, checked to exist.
bool windowManagerRuns()
{
    Connection connection;
    if (connection.display == nullptr)
        return false;

    // Interned without the only-if-exists flag, so a display that never had a manager simply has
    // no such property.
    const auto check = XInternAtom (connection.display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Reads one 32-bit item of type WINDOW and leaves the property in place.
    const auto read = XGetWindowProperty (connection.display, DefaultRootWindow (connection.display), check, 0, 1,
                                          False, XA_WINDOW, &type, &format, &count, &remaining, &data);
    Window named = None;
    // Type, format and count are each checked so a property of another shape is never read as a
    // window id.
    if (read == Success && data != nullptr && type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window*> (data);
    // Xlib can allocate data even when the shape is wrong, so it is freed whenever present.
    if (data != nullptr)
        XFree (data);

    // A manager that ended leaves its property behind; the window it names is gone then
    // (the failed query lands on this helper connection, where the tests ignore it).
    XWindowAttributes attributes;
    return named != None && XGetWindowAttributes (connection.display, named, &attributes) != 0;
}

bool atomExists (const char* name)
{
    Connection connection;
    return connection.display != nullptr && XInternAtom (connection.display, name, True) != None;
}

namespace
{
// The first descriptor after the standard three; Xvfb is told to write its display number there.
constexpr int passedDescriptor = 3;

// Starts a program found on the PATH with this environment. Its output goes to /dev/null
// and its errors to `errors` unless it keeps this process's; `passed` (when not -1) becomes
// its descriptor 3, and it holds no other descriptor of this process: a test runner waits
// for the end of every pipe its test holds. The process id, or -1.
pid_t spawnProgram (const std::vector<std::string>& command, char* const* environment, bool keepsOutput, int errors,
                    int passed = -1)
{
    // The pointers borrow command's strings, which outlive the spawn; exec needs the null at the
    // end.
    std::vector<char*> arguments;
    for (const auto& argument : command)
        arguments.push_back (const_cast<char*> (argument.c_str()));
    arguments.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // File actions run in the child in this order, so descriptors 1 and 2 are set before
    // descriptor 3 is filled and the rest are closed.
    if (!keepsOutput)
    {
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        // Without a log the child's errors go where this process's go.
        if (errors >= 0)
            posix_spawn_file_actions_adddup2 (&actions, errors, 2);
    }
    if (passed >= 0)
        posix_spawn_file_actions_adddup2 (&actions, passed, passedDescriptor);
    // Closes everything from 3, or from 4 when 3 holds the passed descriptor, so mkstemp's log
    // descriptor and every other pipe stay out of the child.
    posix_spawn_file_actions_addclosefrom_np (&actions, passed >= 0 ? passedDescriptor + 1 : passedDescriptor);

    pid_t pid = -1;
    // posix_spawnp searches PATH for the program and returns 0 with pid filled in on success.
    const auto spawned = posix_spawnp (&pid, arguments[0], &actions, nullptr, arguments.data(), environment);
    posix_spawn_file_actions_destroy (&actions);
    return spawned == 0 ? pid : -1;
}

// Whether the process has ended (and is reaped); its wait status then.
bool hasEnded (pid_t pid, int* status = nullptr)
{
    int ignored = 0;
    // WNOHANG makes waitpid return 0 while the child runs, so only a reaped child matches pid.
    return waitpid (pid, status != nullptr ? status : &ignored, WNOHANG) == pid;
}

// Asks the process to end, and ends it after five seconds.
void endProcess (pid_t pid)
{
    kill (pid, SIGTERM);
    // 250 checks at 20 ms each make the five seconds.
    for (int waited = 0; waited < 250; ++waited)
    {
        if (hasEnded (pid))
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    kill (pid, SIGKILL);
    // The blocking wait reaps the killed child so no zombie is left.
    waitpid (pid, nullptr, 0);
}

// A file for a helper program's errors, read (and removed) when they explain a failure.
class ErrorLog
{
public:
    // path is declared before descriptor, so it already holds its template when mkstemp rewrites
    // it in place; descriptor is -1 if that fails.
    ErrorLog()
        : descriptor (mkstemp (path))
    {
    }

    ~ErrorLog()
    {
        if (descriptor >= 0)
            close (descriptor);
        // Removed on destruction, so each attempt's log starts empty.
        unlink (path);
    }

    int get() const { return descriptor; }

    // The reason, followed by what the program said.
    std::string explain (const std::string& reason) const
    {
        std::ifstream in (path);
        // Reads the file by name, since the child wrote through its own copy of the descriptor.
        const std::string said ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        return said.empty() ? reason : reason + ": " + said;
    }

private:
    char path[32] = "/tmp/ornex-helper-XXXXXX";
    const int descriptor;
};

// runTest's child gets this set to its DISPLAY; onPrivateServer compares the two.
const char* const privateDisplayVariable = "ORNEX_PRIVATE_DISPLAY";
} // namespace

WindowManager::WindowManager()
{
    if (!hasDisplay())
    {
        // running stays false and no manager is started.
        whyNot = "no display";
        return;
    }

    if (windowManagerRuns())
    {
        // started stays -1, so startedHere is false and the destructor never signals a manager
        // this object did not start.
        running = true;
        return;
    }

    // A loaded machine has seen it end at once now and then: it gets three tries, and the
    // last one's own words go into the reason.
    for (int attempt = 0; attempt < 3 && !running; ++attempt)
        running = startOpenbox();
}

bool WindowManager::startOpenbox()
{
    // No session manager: the test's display has none.
    const ErrorLog log;
    // Gets this process's environment, so openbox keeps its state under the current HOME.
    started = spawnProgram ({"openbox", "--sm-disable"}, environ, false, log.get());
    // posix_spawnp failing leaves -1, and any value up to 0 is treated as not started.
    if (started <= 0)
    {
        started = -1;
        whyNot = log.explain ("openbox could not be started (is it installed? scripts/install-deps.sh installs it)");
        return false;
    }

    // Polls every 20 ms until openbox names its check window on the root, for at most 20 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (windowManagerRuns())
            return true;

        // hasEnded has reaped the child, so it is forgotten rather than signalled later.
        if (hasEnded (started))
        {
            started = -1;
            whyNot = log.explain ("openbox ended at once");
            return false;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    // Ended before the next try starts another one.
    stopOpenbox();
    whyNot = log.explain ("openbox did not take the display within 20 s");
    return false;
}

void WindowManager::stopOpenbox()
{
    // Nothing happens for a manager this object did not start, and resetting to -1 makes a second
    // call do nothing.
    if (started <= 0)
        return;
    endProcess (started);
    started = -1;
}

WindowManager::~WindowManager()
{
    stopOpenbox();
}

HostWindow::HostWindow (int x, int y, int width, int height)
{
    // Kept as a void* so the header needs no X11 types, and deleted in the destructor even without
    // a display.
    auto* opened = new Connection();
    connection = opened;
    if (opened->display == nullptr)
        return;

    XSetWindowAttributes attributes{};
    // A black background gives the window's area a known colour for screen reads.
    attributes.background_pixel = BlackPixel (opened->display, DefaultScreen (opened->display));
    window = XCreateWindow (opened->display, DefaultRootWindow (opened->display), x, y, (unsigned)width,
                            (unsigned)height, 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    // This title is what findWindowsTitled looks for.
    XStoreName (opened->display, window, "host window");
    // Makes the window exist on the server before its id reaches another connection.
    XSync (opened->display, False);
}

HostWindow::~HostWindow()
{
    auto* opened = static_cast<Connection*> (connection);
    // window is still 0 when no display could be opened.
    if (opened->display != nullptr && window != 0)
        XDestroyWindow (opened->display, window);
    delete opened;
}

bool HostWindow::setShown (bool shown)
{
    auto* const display = static_cast<Connection*> (connection)->display;
    if (display == nullptr || window == 0)
        return false;

    if (shown)
        XMapWindow (display, window);
    else
        XUnmapWindow (display, window);

    // A window manager maps a window in its own time, and withdraws one only when told.
    if (!shown)
    {
        XEvent withdraw{};
        withdraw.xunmap.type = UnmapNotify;
        withdraw.xunmap.event = DefaultRootWindow (display);
        withdraw.xunmap.window = window;
        // A synthetic UnmapNotify sent to the root with these masks is the request a window
        // manager honours by withdrawing the window.
        XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                    &withdraw);
    }

    // Polls every 5 ms for up to 2 s; IsViewable also needs every ancestor, including a manager's
    // frame, to be mapped.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
    while (std::chrono::steady_clock::now() < deadline)
    {
        XSync (display, False);
        XWindowAttributes attributes{};
        if (XGetWindowAttributes (display, window, &attributes) != 0 && (attributes.map_state == IsViewable) == shown)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return false;
}

namespace
{
WindowFacts factsOf (Display* display, Window window)
{
    WindowFacts facts;
    XWindowAttributes attributes{};
    // A window that no longer exists gives id 0, which callers take as no such window.
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return facts;
    facts.id = window;
    facts.viewable = attributes.map_state == IsViewable;
    Window owner = None;
    // transientFor stays 0 unless the hint is set.
    if (XGetTransientForHint (display, window, &owner) != 0)
        facts.transientFor = owner;
    return facts;
}

void collectTitled (Display* display, Window window, const std::string& title, std::vector<WindowFacts>& found)
{
    XTextProperty name{};
    if (XGetWMName (display, window, &name) != 0 && name.value != nullptr)
    {
        // WM_NAME is compared byte for byte over its nitems bytes, with no text conversion.
        const std::string text (reinterpret_cast<const char*> (name.value), name.nitems);
        XFree (name.value);
        if (text == title)
            if (const auto facts = factsOf (display, window); facts.id != 0)
                found.push_back (facts);
    }

    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    // XQueryTree lists children bottom to top, so this depth-first walk yields each window before
    // its children and siblings in stacking order.
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
        collectTitled (display, children[i], title, found);
    if (children != nullptr)
        XFree (children);
}
} // namespace

std::vector<WindowFacts> findWindowsTitled (const std::string& title)
{
    std::vector<WindowFacts> found;
    Connection connection;
    if (connection.display == nullptr)
        return found;

    // Nothing changes the tree under the walk.
    XGrabServer (connection.display);
    collectTitled (connection.display, DefaultRootWindow (connection.display), title, found);
    XUngrabServer (connection.display);
    return found;
}

WindowFacts factsOf (unsigned long window)
{
    Connection connection;
    // Without a display the result has id 0.
    return connection.display != nullptr ? factsOf (connection.display, window) : WindowFacts{};
}

bool pressKey (const char* keyName)
{
    Connection connection;
    if (!connection.hasXTest())
        return false;
    // Goes from name to keysym to keycode; an unknown name or a keysym on no key gives 0.
    const auto keyCode = XKeysymToKeycode (connection.display, XStringToKeysym (keyName));
    // The release is only queued when the press was.
    return keyCode != 0 && XTestFakeKeyEvent (connection.display, keyCode, True, CurrentTime) != 0 &&
           XTestFakeKeyEvent (connection.display, keyCode, False, CurrentTime) != 0;
}

// stopping and numChanges are declared before thread, so they are built before run can read them.
FocusChurn::FocusChurn (unsigned long focusedWindow)
    : thread ([this, focusedWindow] { run (focusedWindow); })
{
}

FocusChurn::~FocusChurn()
{
    // The loop checks the flag once per step, so the join waits for at most one step, a few
    // milliseconds.
    stopping = true;
    thread.join();
}

void FocusChurn::run (unsigned long focusedWindow)
{
    Connection connection;
    auto* const display = connection.display;
    if (display == nullptr)
        return;

    const auto root = DefaultRootWindow (display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True; // mapped at once, with no manager's frame around it

    // Lifetimes from a few tens of microseconds to about two milliseconds, so a client's
    // look at the focus and its next request fall on both sides of a destruction.
    for (int step = 0; !stopping; ++step)
    {
        // An 8x8 window at x = 0..63, moving one pixel each step.
        const auto shortLived = XCreateWindow (display, root, step % 64, 0, 8, 8, 0, CopyFromParent, InputOutput,
                                               CopyFromParent, CWOverrideRedirect, &attributes);
        XMapWindow (display, shortLived);
        // Gives focus to the watched window, then takes it away below, so each step changes the
        // focus twice.
        XSetInputFocus (display, (Window)focusedWindow, RevertToParent, CurrentTime);
        XSync (display, False);
        std::this_thread::sleep_for (std::chrono::microseconds (200));

        XSetInputFocus (display, shortLived, RevertToParent, CurrentTime);
        XSync (display, False);
        numChanges += 2;
        // 20 + (step*37) % 2000 microseconds: step 0 waits 20, step 1 waits 57 and step 54 waits
        // 2018.
        std::this_thread::sleep_for (std::chrono::microseconds (20 + (step * 37) % 2000));

        // The window is destroyed while it holds the focus; with RevertToParent the focus then
        // falls back to the root.
        XDestroyWindow (display, shortLived);
        XSync (display, False);
    }
}

PrivateServer::PrivateServer()
{
    // Xvfb picks a free display number and writes it to the descriptor once it accepts
    // connections. The pipe's end stays above the standard descriptors so that passing it
    // as descriptor 3 always copies it.
    int ready[2] = {-1, -1};
    // O_CLOEXEC keeps both ends out of any other program this process starts.
    if (pipe2 (ready, O_CLOEXEC) != 0)
    {
        whyNot = std::string ("no pipe: ") + std::strerror (errno);
        return;
    }
    // A copy at 10 or above, also close-on-exec; if this fails it is -1 and Xvfb is passed no
    // descriptor.
    const int writeEnd = fcntl (ready[1], F_DUPFD_CLOEXEC, 10);
    close (ready[1]);

    const ErrorLog log;
    // -nolisten tcp keeps the server on local connections only; the screen is 1920x1200 at depth
    // 24.
    pid = spawnProgram (
        {"Xvfb", "-displayfd", std::to_string (passedDescriptor), "-nolisten", "tcp", "-screen", "0", "1920x1200x24"},
        environ, false, log.get(), writeEnd);
    // With the parent's write end closed, the read below sees end-of-file as soon as Xvfb exits
    // without writing.
    if (writeEnd >= 0)
        close (writeEnd);
    if (pid <= 0)
    {
        close (ready[0]);
        pid = -1;
        whyNot = log.explain ("Xvfb could not be started (is it installed? scripts/install-deps.sh installs it)");
        return;
    }

    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    // Reads one byte per 50 ms poll until a newline, end-of-file, a read error or 20 s; "99\n"
    // gives "99" and the display ":99".
    for (bool done = false; !done && std::chrono::steady_clock::now() < deadline;)
    {
        pollfd readable{ready[0], POLLIN, 0};
        if (poll (&readable, 1, 50) == 1)
        {
            char c = 0;
            done = read (ready[0], &c, 1) != 1 || c == '\n';
            if (!done)
                number += c;
        }
    }
    close (ready[0]);

    if (number.empty())
    {
        // Reaps Xvfb if it quit, so the reason can tell a crash from a timeout.
        const bool ended = hasEnded (pid);
        if (!ended)
            endProcess (pid);
        pid = -1;
        whyNot = log.explain (ended ? "Xvfb ended at once" : "Xvfb did not open a display within 20 s");
        return;
    }
    displayName = ":" + number;
}

PrivateServer::~PrivateServer()
{
    // Only a server that started is ended.
    if (pid > 0)
        endProcess (pid);
}

int PrivateServer::runTest (const std::string& name, int seconds) const
{
    if (pid <= 0)
        return -1;

    // Both variables name this server; the second marks the child for onPrivateServer.
    std::vector<std::string> variables{"DISPLAY=" + displayName,
                                       std::string (privateDisplayVariable) + "=" + displayName};
    // Every other variable is copied, so the child sees just one DISPLAY and one marker, whatever
    // this process had.
    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp (*variable, "DISPLAY=", 8) != 0 &&
            std::strncmp (*variable, privateDisplayVariable, std::strlen (privateDisplayVariable)) != 0)
            variables.emplace_back (*variable);
    std::vector<char*> environment;
    for (auto& variable : variables)
        environment.push_back (variable.data());
    environment.push_back (nullptr);

    // /proc/self/exe starts this test program again; its output is kept, so it shows with this
    // test's.
    const auto child = spawnProgram ({"/proc/self/exe", "--gtest_filter=" + name}, environment.data(), true, -1);
    if (child <= 0)
        return -1;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        int status = 0;
        if (hasEnded (child, &status))
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    // A child still running at the deadline is ended, and -1 reported.
    endProcess (child);
    return -1;
}

bool onPrivateServer()
{
    const char* server = std::getenv (privateDisplayVariable);
    // hasDisplay comes before strcmp, so DISPLAY is known to be set when it is compared.
    return server != nullptr && server[0] != 0 && hasDisplay() && std::strcmp (server, std::getenv ("DISPLAY")) == 0;
}
} // namespace XScreen
