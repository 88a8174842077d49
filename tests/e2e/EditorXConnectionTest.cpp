// The plug-in's editor keeps its own X connection (the bundle's own JUCE copy) beside the
// host's, in one process with one Xlib error handler; a GTK host ends the whole program on
// any X error that reaches it. Here the built ORNEX.vst3 is opened in a host window, resized,
// passed by the pointer and closed, over and over, and no request of the plug-in's connection
// may fail: under a window manager, with the input focus given and taken by another client
// whose windows vanish at once; and on a server no window manager ever ran on, where the
// manager's atoms do not exist. Needs a display (xvfb-run) and openbox for the first, Xvfb
// for the second.

#include "E2ETestSupport.h"
#include "support/XScreen.h"

#include <dlfcn.h>
#include <functional>
#include <iostream>
#include <map>
#include <optional>

namespace
{
struct ErrorCounts
{
    int plugin = 0, host = 0, helpers = 0;
};

// Whether an earlier test of this process loaded the bundle's module (the host keeps it).
bool pluginModuleIsLoaded()
{
    const auto library = e2e::getBuiltBundle().getChildFile ("Contents/x86_64-linux/ORNEX.so");
    auto* const handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose (handle);
    return handle != nullptr;
}

// Fails the test on each error of a connection other than the host's and the helpers'.
ErrorCounts judge (const std::vector<XScreen::Error>& errors, const void* hostDisplay)
{
    ErrorCounts counts;
    std::map<std::string, int> hostKinds;
    for (const auto& error : errors)
    {
        if (error.fromHelper)
            ++counts.helpers;
        else if (error.display == hostDisplay)
            ++hostKinds[error.text + " on request " + std::to_string (error.requestCode)], ++counts.host;
        else if (++counts.plugin <= 20)
            ADD_FAILURE() << "the plug-in's X connection: " << XScreen::describe (error);
    }

    // The host's own errors are the test host's business (and a real host's); shown, not judged.
    for (const auto& [kind, count] : hostKinds)
        std::cout << "host connection: " << count << " x " << kind << "\n";
    return counts;
}

struct Size
{
    int width, height;
};
const Size hostSizes[] = {{1000, 700}, {2000, 1000}, {1300, 1000}, {880, 688}, {1760, 1376}, {968, 757}};
const juce::Point<int> origin (40, 30);

// One opening of the editor in a host window: shown, resized by the host through a run of
// the sizes above with the pointer moved over it at each, left by the pointer, and closed.
// `whenShown` gets the window's X window; `whenClosed` runs once the close has been answered.
void openResizeAndClose (juce::AudioPluginInstance& plugin, int cycle, int numSizes,
                         const std::function<void (unsigned long)>& whenShown = {},
                         const std::function<void()>& whenClosed = {})
{
    SCOPED_TRACE ("cycle " + std::to_string (cycle));
    std::unique_ptr<juce::AudioProcessorEditor> window (plugin.createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    e2e::showOnScreen (*window, origin);
    e2e::runMessageLoop (300);
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    if (whenShown)
        whenShown ((unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle());

    for (int step = 0; step < numSizes; ++step)
    {
        const auto& size = hostSizes[(cycle * numSizes + step) % std::size (hostSizes)];
        window->setSize (size.width, size.height);
        XScreen::movePointerTo (origin.x + 20 + 60 * step, origin.y + 200);
        e2e::settle (*window);
    }
    XScreen::movePointerTo (2, 2);
    e2e::runMessageLoop (100);

    window.reset();
    e2e::runMessageLoop (150);
    if (whenClosed)
        whenClosed();
    e2e::runMessageLoop (50);
}
} // namespace

TEST (EditorXConnection, NoRequestOfThePluginFailsWhileItsWindowOpensResizesLosesFocusAndCloses)
{
    if (!e2e::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    e2e::ScopedTemporaryHome home;
    home.useDocumentsFolder ("Documents");
    XScreen::WindowManager windowManager;
    ASSERT_TRUE (windowManager.isRunning()) << windowManager.problem();

    // JUCE looks up the manager's atoms once, when its connection opens; one opened on a bare
    // display names atom 0 in every request about the manager's properties (BadAtom).
    if (windowManager.startedHere() && pluginModuleIsLoaded())
        GTEST_SKIP() << "the plug-in met this display before a window manager ran: run this test in a process of "
                        "its own (as ctest does)";

    auto plugin = e2e::loadOrnex();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    constexpr int cycles = 20;
    int focusChanges = 0;
    for (int cycle = 0; cycle < cycles && !HasFatalFailure(); ++cycle)
    {
        // The focus comes and goes through the close too, as the manager moves it on when
        // the window goes; its requests on the vanished host window fail on its own connection.
        std::optional<XScreen::FocusChurn> churn;
        openResizeAndClose (
            *plugin, cycle, 3, [&] (unsigned long window) { churn.emplace (window); },
            [&]
            {
                focusChanges += churn->changes();
                churn.reset();
            });
    }

    plugin.reset();
    e2e::runMessageLoop (100);

    const auto counts = judge (XScreen::takeErrors(), e2e::hostXDisplay());
    std::cout << cycles << " cycles, " << focusChanges << " focus changes; X errors: plug-in " << counts.plugin
              << ", host " << counts.host << ", helpers " << counts.helpers << "\n";
    EXPECT_EQ (counts.plugin, 0);
    EXPECT_GT (focusChanges, 0) << "the focus never moved: the test proved nothing";
}

// A minimal or remote session, a kiosk or a test display: no window manager, so none of its
// atoms exists when the plug-in's connection opens and reads them (once). The case runs again
// in a process of its own on a server of its own, whatever display the tests share and
// whatever ran on it before.
TEST (EditorXConnection, NoRequestOfThePluginFailsWithoutAWindowManager)
{
    if (!XScreen::onPrivateServer())
    {
        const XScreen::PrivateServer server;
        ASSERT_TRUE (server.isRunning()) << server.problem();
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        const auto name = std::string (test->test_suite_name()) + "." + test->name();
        EXPECT_EQ (server.runTest (name, 600), 0) << "the case failed on a server without a window manager (above)";
        return;
    }

    ASSERT_FALSE (XScreen::windowManagerRuns()) << "a window manager runs on this test's own server";
    for (const auto* atom : {"WM_STATE", "WM_PROTOCOLS", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE"})
        ASSERT_FALSE (XScreen::atomExists (atom)) << atom << " exists already: the plug-in would meet no missing atom";

    e2e::ScopedTemporaryHome home;
    home.useDocumentsFolder ("Documents");

    // From the module's load on: the plug-in's JUCE opens its connection then, before any editor.
    auto plugin = e2e::loadOrnex();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    e2e::runMessageLoop (300);
    const auto beforeEditor = judge (XScreen::takeErrors(), e2e::hostXDisplay());

    constexpr int cycles = 6;
    for (int cycle = 0; cycle < cycles && !HasFatalFailure(); ++cycle)
        openResizeAndClose (*plugin, cycle, 4);

    plugin.reset();
    e2e::runMessageLoop (100);

    const auto counts = judge (XScreen::takeErrors(), e2e::hostXDisplay());
    std::cout << "no window manager, " << cycles << " cycles; X errors: plug-in " << beforeEditor.plugin
              << " before the first editor, " << counts.plugin << " after; host " << beforeEditor.host + counts.host
              << ", helpers " << beforeEditor.helpers + counts.helpers << "\n";
    EXPECT_EQ (beforeEditor.plugin + counts.plugin, 0);
}
