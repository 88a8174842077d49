// The built ORNEX.vst3's dialogs as a host and a user meet them: the editor shown in a host
// window on the (virtual) screen, SAVE AS and ABOUT clicked and keys pressed with the X
// server's own input events, and what the server holds read through a connection of the
// test's own. Each dialog is a top-level window of the plug-in's connection: it must name the
// host's window as the one it is transient for, so a window manager keeps it above that
// window. A host may hide its window on close and keep the view, and then a dialog must not
// stay on screen alone, nor save anything when Return is pressed; closing the view takes
// every dialog with it. Needs a display (xvfb-run); the window-manager case starts openbox
// itself when none runs.

#include "E2ETestSupport.h"
#include "support/XScreen.h"

#include <string>

namespace
{
// The buttons' places on the editor's 1760 x 1376 design canvas (the editor's layout).
constexpr int designWidth = 1760;
const juce::Rectangle<int> saveAsButtonBounds{537, 18, 78, 27};
const juce::Rectangle<int> aboutButtonBounds{1512, 33, 100, 25};

constexpr const char* saveAsTitle = "Save ORNEX Preset As";
constexpr const char* messageTitle = "ORNEX";
constexpr const char* aboutTitle = "ABOUT ORNEX";

std::vector<XScreen::WindowFacts> viewableWindowsTitled (const char* title)
{
    auto windows = XScreen::findWindowsTitled (title);
    windows.erase (std::remove_if (windows.begin(), windows.end(), [] (const auto& w) { return !w.viewable; }),
                   windows.end());
    return windows;
}

// The dialog that shows with this title, waited for while the host's loop runs; none (id 0)
// when no window of that title shows within three seconds. A transient dialog is the one
// looked for where the host's own window carries the same title.
XScreen::WindowFacts waitForDialog (const char* title)
{
    for (int waited = 0; waited < 60; ++waited)
    {
        e2e::runMessageLoop (50);
        auto shown = viewableWindowsTitled (title);
        std::stable_partition (shown.begin(), shown.end(), [] (const auto& w) { return w.transientFor != 0; });
        if (!shown.empty())
            return shown.front();
    }
    return {};
}

std::string hex (unsigned long id)
{
    char text[24];
    std::snprintf (text, sizeof (text), "0x%lx", id);
    return text;
}

juce::StringArray presetNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.kvornexpreset"))
        names.add (file.getFileNameWithoutExtension());
    names.sort (true);
    return names;
}

class EditorDialogs : public testing::Test
{
protected:
    juce::File presetFolder() const { return home.folder().getChildFile ("Documents/Korveline/ORNEX/Presets"); }

    // The bundle in a host window, its current preset "Kick", a user preset of the folder, so
    // that SAVE AS offers "Kick Copy" and Return alone would save it.
    void openWindow()
    {
        home.useDocumentsFolder ("Documents");
        plugin = e2e::loadOrnex();
        ASSERT_NE (plugin, nullptr);

        // A preset file holds the plug-in's own blob: its fixed fields, then the name.
        const auto state = hosting::PluginLoader::getComponentState (*plugin);
        juce::MemoryBlock kick (state.getData(), e2e::blobNameOffset);
        kick.append ("Kick", 5);
        ASSERT_TRUE (presetFolder().createDirectory());
        ASSERT_TRUE (
            presetFolder().getChildFile ("Kick.kvornexpreset").replaceWithData (kick.getData(), kick.getSize()));
        hosting::PluginLoader::setComponentState (*plugin, kick);

        window.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        e2e::showOnScreen (*window, {40, 30});
        e2e::runMessageLoop (700);
        ASSERT_NE (window->getPeer(), nullptr);
        hostWindow = (unsigned long)(juce::pointer_sized_uint)window->getPeer()->getNativeHandle();
    }

    void clickOn (juce::Rectangle<int> designBounds)
    {
        const auto scale = (float)window->getWidth() / (float)designWidth;
        const auto centre = (designBounds.toFloat() * scale).getCentre().roundToInt() + window->getScreenPosition();
        ASSERT_TRUE (XScreen::movePointerTo (centre.x, centre.y)) << "no XTest extension";
        e2e::runMessageLoop (150);
        ASSERT_TRUE (XScreen::setLeftButton (true));
        e2e::runMessageLoop (100);
        ASSERT_TRUE (XScreen::setLeftButton (false));
        e2e::runMessageLoop (150);
    }

    void press (const char* key)
    {
        ASSERT_TRUE (XScreen::pressKey (key));
        e2e::runMessageLoop (200);
    }

    // The host hides its window as a host does that keeps the view on close; the editor's
    // refresh ticks meanwhile.
    void hideHostWindow()
    {
        window->setVisible (false);
        waitUntilHostWindowIs (false);
        e2e::runMessageLoop (400);
    }

    void showHostWindow()
    {
        window->setVisible (true);
        waitUntilHostWindowIs (true);
        e2e::runMessageLoop (500);
    }

    // A window manager maps and withdraws a window in its own time.
    void waitUntilHostWindowIs (bool viewable)
    {
        for (int waited = 0; waited < 60 && XScreen::factsOf (hostWindow).viewable != viewable; ++waited)
            e2e::runMessageLoop (50);
        ASSERT_EQ (XScreen::factsOf (hostWindow).viewable, viewable) << "the host's window did not follow";
    }

    // A dialog left open by a failure above is closed, so the next one can open.
    void closeWhatIsLeft()
    {
        const auto anyShows = []
        {
            for (const auto* title : {saveAsTitle, messageTitle, aboutTitle})
                if (!viewableWindowsTitled (title).empty())
                    return true;
            return false;
        };
        for (int i = 0; i < 4 && anyShows(); ++i)
            press ("Escape");
    }

    void expectTransientForTheHost (const XScreen::WindowFacts& dialog)
    {
        EXPECT_EQ (hex (dialog.transientFor), hex (hostWindow))
            << "the dialog " << hex (dialog.id) << " must be transient for the host's window";
    }

    // SAVE AS, ABOUT and a message in turn, each checked against the host window it belongs to.
    void runEveryDialog()
    {
        openWindow();
        if (HasFatalFailure())
            return;

        // SAVE AS while the host window shows, then the host hides its window.
        clickOn (saveAsButtonBounds);
        const auto saveAs = waitForDialog (saveAsTitle);
        ASSERT_NE (saveAs.id, 0u) << "SAVE AS opened no window";
        expectTransientForTheHost (saveAs);

        hideHostWindow();
        EXPECT_TRUE (viewableWindowsTitled (saveAsTitle).empty()) << "SAVE AS stays on screen without its window";
        press ("Return");
        EXPECT_EQ (presetNames (presetFolder()).joinIntoString ("|"), "Kick") << "Return saved a preset";

        // Shown again, the editor works as before: a new SAVE AS, cancelled with Escape.
        showHostWindow();
        EXPECT_TRUE (viewableWindowsTitled (saveAsTitle).empty()) << "the dialog closed as cancelled";
        closeWhatIsLeft();
        clickOn (saveAsButtonBounds);
        ASSERT_NE (waitForDialog (saveAsTitle).id, 0u) << "SAVE AS opens again after the window was hidden";
        press ("Escape");
        EXPECT_TRUE (viewableWindowsTitled (saveAsTitle).empty());

        // A message: SAVE AS with the offered name erased says the name is not valid.
        clickOn (saveAsButtonBounds);
        ASSERT_NE (waitForDialog (saveAsTitle).id, 0u);
        press ("BackSpace");
        press ("Return");
        const auto message = waitForDialog (messageTitle);
        ASSERT_NE (message.id, 0u) << "no message about the empty name";
        expectTransientForTheHost (message);
        hideHostWindow();
        EXPECT_TRUE (viewableWindowsTitled (messageTitle).empty()) << "the message stays on screen without its window";
        showHostWindow();
        closeWhatIsLeft();

        // ABOUT, then the host closes the view.
        clickOn (aboutButtonBounds);
        const auto about = waitForDialog (aboutTitle);
        ASSERT_NE (about.id, 0u) << "ABOUT opened no window";
        expectTransientForTheHost (about);

        window.reset();
        e2e::runMessageLoop (300);
        EXPECT_TRUE (viewableWindowsTitled (aboutTitle).empty()) << "the about box outlives the view";
        EXPECT_EQ (presetNames (presetFolder()).joinIntoString ("|"), "Kick");

        // Finding the host's window and naming it added no failed request of the plug-in's
        // connection. (Without a window manager the framework's own requests name atoms that
        // do not exist there: atom 0, BadAtom.)
        for (const auto& error : XScreen::takeErrors())
        {
            constexpr int badAtom = 5;
            if (!error.fromHelper && error.display != e2e::hostXDisplay() &&
                !(error.errorCode == badAtom && error.resourceId == 0))
                ADD_FAILURE() << "the plug-in's X connection: " << XScreen::describe (error);
        }
    }

    void TearDown() override
    {
        window.reset();
        e2e::runMessageLoop (100);
        plugin.reset();
    }

    e2e::ScopedTemporaryHome home;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> window;
    unsigned long hostWindow = 0;
};
} // namespace

TEST_F (EditorDialogs, UnderAWindowManagerEachBelongsToTheHostWindowAndNoneOutlivesIt)
{
    if (!e2e::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    XScreen::WindowManager windowManager;
    ASSERT_TRUE (windowManager.isRunning()) << windowManager.problem();
    runEveryDialog();
}

TEST_F (EditorDialogs, WithoutAWindowManagerEachBelongsToTheHostWindowAndNoneOutlivesIt)
{
    if (!e2e::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    if (XScreen::windowManagerRuns())
        GTEST_SKIP() << "a window manager runs on this display";

    runEveryDialog();
}
