// The built ORNEX.vst3 opens its editor in a real window, as a DAW shows it: loaded through
// JUCE's VST3 hosting, its view embedded in a host window on the (virtual) screen, resized
// by the host through the view's size negotiation, and closed. Needs a display (xvfb-run).

#include "E2ETestSupport.h"
#include "support/XScreen.h"

namespace
{
juce::File uiSettingsFile (const juce::File& home)
{
    return home.getChildFile (".config/Korveline/ORNEX/UI Settings.xml");
}

int storedEditorWidth (const juce::File& home)
{
    const auto root = juce::parseXML (uiSettingsFile (home));
    return root != nullptr && root->getTagName() == "ORNEX_UI" ? root->getIntAttribute ("editorWidth", -1) : -1;
}
} // namespace

TEST (EditorWindow, OpensInARealWindowFollowsHostResizesToSnappedSizesAndClosesCleanly)
{
    if (!e2e::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    e2e::ScopedTemporaryHome home;
    home.useDocumentsFolder ("Documents");
    auto plugin = e2e::loadOrnex();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);

    const juce::Point<int> origin (40, 30);
    e2e::showOnScreen (*window, origin);
    e2e::runMessageLoop (600);

    EXPECT_EQ (window->getWidth(), 968) << "no settings file: the default width";
    EXPECT_EQ (window->getHeight(), 757);

    // The host asks for a size off the design ratio; the view's constraint check offers one
    // pixel more than the editor can use, and the editor hands back the size it snapped to.
    struct Case
    {
        int askedWidth, askedHeight, width, height;
    };
    for (const auto& row : {Case{1000, 700, 895, 700}, Case{2000, 1000, 1279, 1000}})
    {
        SCOPED_TRACE (std::to_string (row.askedWidth) + " x " + std::to_string (row.askedHeight));
        window->setSize (row.askedWidth, row.askedHeight);
        e2e::runMessageLoop (400);
        EXPECT_EQ (window->getWidth(), row.width);
        EXPECT_EQ (window->getHeight(), row.height);

        // And it stays there: no further negotiation moves it.
        e2e::runMessageLoop (300);
        EXPECT_EQ (window->getWidth(), row.width);
        EXPECT_EQ (window->getHeight(), row.height);
    }

    // The panel's background in the left margin, on a row between two scan lines.
    e2e::runMessageLoop (300);
    const auto pixel = XScreen::grabPixel (origin.x + 3, origin.y + 301);
    ASSERT_TRUE (pixel.has_value());
    const auto colour = juce::Colour ((juce::uint32) (0xff000000u | *pixel));
    EXPECT_NEAR (colour.getRed(), 0x0a, 2) << colour.toDisplayString (false);
    EXPECT_NEAR (colour.getGreen(), 0x0b, 2) << colour.toDisplayString (false);
    EXPECT_NEAR (colour.getBlue(), 0x0c, 2) << colour.toDisplayString (false);

    window.reset();
    e2e::runMessageLoop (100);
    EXPECT_EQ (storedEditorWidth (home.folder()), 1279) << "closing writes the width";

    plugin.reset();
}
