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

struct Size
{
    int width, height;

    bool operator== (const Size& other) const { return width == other.width && height == other.height; }
};

std::ostream& operator<< (std::ostream& stream, const Size& size)
{
    return stream << size.width << " x " << size.height;
}

Size sizeOf (const juce::Component& component)
{
    return {component.getWidth(), component.getHeight()};
}

// The plug-in's view in a host window, resized the way a host resizes it: the view alone as
// the window, given each size with setSize; or, as JUCE's own plug-in host shows a plug-in, a
// document window whose content is the view and follows its size, given each size with
// setContentComponentSize. Either way the view asks the plug-in's size constraint first.
class HostWindow
{
public:
    enum class Kind
    {
        viewAlone,
        documentWindow
    };

    HostWindow (juce::AudioPluginInstance& plugin, Kind windowKind, juce::Point<int> topLeft)
        : view (plugin.createEditorIfNeeded())
    {
        if (view == nullptr)
            return;

        if (windowKind == Kind::viewAlone)
        {
            e2e::showOnScreen (*view, topLeft);
        }
        else
        {
            frame = std::make_unique<juce::DocumentWindow> ("ORNEX", juce::Colours::darkgrey,
                                                            juce::DocumentWindow::closeButton);
            frame->setContentNonOwned (view.get(), true);
            frame->setResizable (view->isResizable(), false);
            frame->setTopLeftPosition (topLeft);
            frame->setVisible (true);
        }
        e2e::settle (window());
    }

    ~HostWindow() { close(); }

    void close()
    {
        frame.reset();
        view.reset();
        e2e::runMessageLoop (100);
    }

    bool isOpen() const { return view != nullptr; }

    void ask (Size size)
    {
        if (frame != nullptr)
            frame->setContentComponentSize (size.width, size.height);
        else
            view->setSize (size.width, size.height);
        e2e::settle (window());
    }

    Size viewSize() const { return sizeOf (*view); }

    // What the window around the view leaves for it: the view's size when it is the window.
    Size frameContentSize() const
    {
        if (frame == nullptr)
            return viewSize();
        const auto border = frame->getContentComponentBorder();
        return {frame->getWidth() - border.getLeftAndRight(), frame->getHeight() - border.getTopAndBottom()};
    }

    // The view's last column and last row on the screen: where the plug-in's wrapper shows
    // its black when the editor inside is smaller than the view.
    std::vector<juce::Rectangle<int>> viewEdges() const
    {
        const auto area = view->getScreenBounds();
        return {area.withLeft (area.getRight() - 1), area.withTop (area.getBottom() - 1)};
    }

private:
    juce::Component& window() const { return frame != nullptr ? static_cast<juce::Component&> (*frame) : *view; }

    std::unique_ptr<juce::AudioProcessorEditor> view;
    std::unique_ptr<juce::DocumentWindow> frame;
};

const char* describe (HostWindow::Kind kind)
{
    return kind == HostWindow::Kind::viewAlone ? "the view as the host window, setSize"
                                               : "the view in a document window, setContentComponentSize";
}

// The wrapper fills what the editor leaves of the view with pure black; the panel's darkest
// edge line is lighter.
bool isWrapperBlack (const XScreen::Colour& colour)
{
    return colour.red == 0 && colour.green == 0 && colour.blue == 0;
}
} // namespace

// The built bundle loaded under a temporary HOME, so each test starts without a settings file.
class EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!e2e::hasDisplay())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";

        home.useDocumentsFolder ("Documents");
        plugin = e2e::loadOrnex();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->hasEditor());
    }

    void TearDown() override { plugin.reset(); }

    e2e::ScopedTemporaryHome home;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F (EditorWindow, OpensInARealWindowFollowsHostResizesToSnappedSizesAndClosesCleanly)
{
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
}

TEST_F (EditorWindow, EveryOffRatioSizeAHostAsksForEndsSnappedWhateverWasAskedBefore)
{
    // Each ask and the size the host's view ends at; the view's constraint check offers one
    // pixel more than the editor uses for the first three sizes, and exactly the snapped
    // size for 1000 x 1000.
    struct Step
    {
        Size asked, settled;
    };
    struct Sequence
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Step wide{{2000, 1000}, {1279, 1000}}, lessWide{{1300, 1000}, {1279, 1000}}, flat{{1000, 700}, {895, 700}},
        square{{1000, 1000}, {1000, 782}};
    const Sequence sequences[] = {
        {"a second size that snaps to the first one's size", {wide, lessWide}},
        {"the same size twice", {flat, flat}},
        {"the same size twice, already snapped by the host", {square, square}},
        {"a size asked again after another", {flat, wide, flat}},
    };

    for (const auto kind : {HostWindow::Kind::viewAlone, HostWindow::Kind::documentWindow})
    {
        SCOPED_TRACE (describe (kind));
        for (const auto& sequence : sequences)
        {
            SCOPED_TRACE (sequence.name);
            HostWindow host (*plugin, kind, {40, 30});
            ASSERT_TRUE (host.isOpen());

            for (size_t i = 0; i < sequence.steps.size(); ++i)
            {
                const auto& step = sequence.steps[i];
                SCOPED_TRACE ("ask " + std::to_string (i + 1));
                host.ask (step.asked);

                EXPECT_EQ (host.viewSize(), step.settled) << "asked " << step.asked;
                EXPECT_EQ (host.frameContentSize(), host.viewSize()) << "the host window fits the view";

                // The editor fills the view: no column or row of the wrapper's black beside it.
                for (const auto& edge : host.viewEdges())
                {
                    const auto colour =
                        XScreen::meanColour (edge.getX(), edge.getY(), edge.getWidth(), edge.getHeight());
                    ASSERT_TRUE (colour.has_value());
                    EXPECT_FALSE (isWrapperBlack (*colour)) << "the view's edge " << edge.toString() << " is black";
                }
            }

            // The editor's own width, as it writes it when its view closes.
            host.close();
            EXPECT_EQ (storedEditorWidth (home.folder()), sequence.steps.back().settled.width);
        }
    }
}
