#include "EditorTestSupport.h"
#include "editor/KVAboutBox.h"
#include "editor/KVUiSettings.h"
#include "support/XScreen.h"

namespace
{
struct Size
{
    int width, height;
};

float designScale (Size size)
{
    return std::min ((float)size.height / 1376.0f, (float)size.width / 1760.0f);
}

// A mouse that the test moves over the window as a user would, through the window's peer.
class TestMouse
{
public:
    explicit TestMouse (juce::Component& window)
        : peer (*window.getPeer())
    {
    }

    void click (juce::Point<float> downAt, juce::Point<float> upAt, juce::ModifierKeys button)
    {
        send (downAt, button);
        send (upAt, button);
        send (upAt, {});
    }

private:
    void send (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                               juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis() + ++time);
    }

    juce::ComponentPeer& peer;
    juce::int64 time = 0;
};

// Stands in for the plug-in wrapper between a host and the editor: it holds the editor,
// sets the editor to each size the host asks for, and passes a size change the editor makes
// outside that resize on to the host as a resize request. An accepting host takes the
// requested size, at once or by a later message (as a host whose window system answers
// later does); a refusing one answers by pushing its own size again, at once.
class HostFrame : public juce::Component
{
public:
    enum class Answer
    {
        acceptsAtOnce,
        acceptsLater,
        refuses
    };

    HostFrame (juce::Component& editorToHold, Answer howItAnswers)
        : editor (editorToHold)
        , answer (howItAnswers)
    {
        addAndMakeVisible (editor);
    }

    ~HostFrame() override { removeChildComponent (&editor); }

    void hostAsks (int width, int height)
    {
        askedWidth = width;
        askedHeight = height;
        pushSize (width, height);
    }

    void childBoundsChanged (juce::Component*) override
    {
        if (resizingEditor)
            return;

        ++handBacks;
        // Past its patience the host stops answering, so a loop shows as a count, not a hang.
        if (answer == Answer::acceptsAtOnce)
            setSize (editor.getWidth(), editor.getHeight());
        else if (answer == Answer::acceptsLater)
            juce::MessageManager::callAsync (
                [frame = juce::Component::SafePointer<HostFrame> (this)]
                {
                    if (frame != nullptr)
                        frame->setSize (frame->editor.getWidth(), frame->editor.getHeight());
                });
        else if (handBacks < patience)
            pushSize (askedWidth, askedHeight);
    }

    static constexpr int patience = 1000;
    int handBacks = 0;

private:
    void pushSize (int width, int height)
    {
        const juce::ScopedValueSetter<bool> resizing (resizingEditor, true);
        setSize (width, height);
        editor.setBounds (0, 0, width, height);
    }

    juce::Component& editor;
    const Answer answer;
    int askedWidth = 0, askedHeight = 0;
    bool resizingEditor = false;
};

// Runs the message loop for a while, so that a chain of posted messages has the time to grow.
void runMessagesFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The window-pixel centre of a control laid out on the scaled canvas.
juce::Point<float> centreOf (KVQuorbelAudioProcessorEditor& editor, const juce::String& componentId)
{
    auto* control = editor_test::findControl (editor, componentId);
    return editor.getLocalArea (control, control->getLocalBounds()).toFloat().getCentre();
}
} // namespace

using EditorFrame = editor_test::EditorFixture;

TEST_F (EditorFrame, OpensAtTheSavedWidthWithTheDesignAspect)
{
    struct Case
    {
        int savedWidth; // 0: no settings file
        Size opened;
    };

    for (const auto& row :
         {Case{0, {968, 757}}, Case{880, {880, 688}}, Case{3520, {3520, 2752}}, Case{1000, {1000, 782}}})
    {
        SCOPED_TRACE ("saved width " + std::to_string (row.savedWidth));
        editor.reset();
        KVUiSettings::getUiSettingsFile().deleteFile();
        if (row.savedWidth > 0)
            KVUiSettings::saveEditorWidth (row.savedWidth);

        openEditor();
        EXPECT_EQ (editor->getWidth(), row.opened.width);
        EXPECT_EQ (editor->getHeight(), row.opened.height);
    }
}

TEST_F (EditorFrame, AHostSizeSnapsToTheLargestDesignRatioSizeInsideIt)
{
    struct Case
    {
        Size host, snapped;
    };

    for (const auto& row :
         {Case{{1000, 700}, {895, 700}}, Case{{2000, 1000}, {1279, 1000}}, Case{{1300, 1000}, {1279, 1000}},
          Case{{1760, 1376}, {1760, 1376}}, Case{{969, 758}, {969, 758}}})
    {
        SCOPED_TRACE (std::to_string (row.host.width) + " x " + std::to_string (row.host.height));
        editor->setSize (968, 757);
        const auto passesBefore = editor->getLayoutPassCount();

        editor->setSize (row.host.width, row.host.height);

        EXPECT_EQ (editor->getWidth(), row.snapped.width);
        EXPECT_EQ (editor->getHeight(), row.snapped.height);
        EXPECT_EQ (editor->getLayoutPassCount(), passesBefore + 1)
            << "the correction lays out once, in its nested pass";

        const auto scale = designScale (row.snapped);
        EXPECT_EQ (editor->contentTransformForSize().mat00, scale);
        EXPECT_EQ (editor->contentTransformForSize().mat11, scale);
        EXPECT_EQ (editor->getChildComponent (0)->getTransform().mat00, scale) << "the canvas is scaled";
    }

    editor->setSize (1760, 1376);
    EXPECT_TRUE (editor->contentTransformForSize().isIdentity());
}

TEST_F (EditorFrame, ACorrectedSizeIsHandedBackUntilTheHostTakesItButNotForEverToOneThatRefuses)
{
    // A host that takes the snapped size ends there after every ask, whatever it asked before.
    // A refusing host answers a hand-back by asking its own size again, which looks like the
    // same ask twice running and gets none; another size, or a size that needs no correction
    // in between, makes the next ask new.
    struct Ask
    {
        Size asked, editor;
        int acceptedHandBacks, refusedHandBacks; // in total so far
    };
    const Ask asks[] = {
        {{1000, 700}, {895, 700}, 1, 1},   {{1000, 700}, {895, 700}, 2, 1},    {{1300, 1000}, {1279, 1000}, 3, 2},
        {{1000, 700}, {895, 700}, 4, 3},   {{1760, 1376}, {1760, 1376}, 4, 3}, {{1000, 700}, {895, 700}, 5, 4},
        {{1000, 1000}, {1000, 782}, 6, 5}, {{1000, 1000}, {1000, 782}, 7, 5},  {{1000, 700}, {895, 700}, 8, 6},
    };

    for (const auto answer :
         {HostFrame::Answer::acceptsAtOnce, HostFrame::Answer::acceptsLater, HostFrame::Answer::refuses})
    {
        const auto refuses = answer == HostFrame::Answer::refuses;
        SCOPED_TRACE (refuses                                      ? "a host that refuses every request"
                      : answer == HostFrame::Answer::acceptsAtOnce ? "a host that accepts at once"
                                                                   : "a host that accepts by a later message");
        editor.reset();
        openEditor();
        HostFrame frame (*editor, answer);

        for (const auto& ask : asks)
        {
            SCOPED_TRACE ("asked " + std::to_string (ask.asked.width) + " x " + std::to_string (ask.asked.height));
            frame.hostAsks (ask.asked.width, ask.asked.height);
            runMessagesFor (100);

            EXPECT_EQ (frame.handBacks, refuses ? ask.refusedHandBacks : ask.acceptedHandBacks);
            EXPECT_EQ (editor->getWidth(), ask.editor.width);
            EXPECT_EQ (editor->getHeight(), ask.editor.height);
            const auto view = refuses ? ask.asked : ask.editor;
            EXPECT_EQ (frame.getWidth(), view.width);
            EXPECT_EQ (frame.getHeight(), view.height);
        }
    }
}

TEST_F (EditorFrame, AWindowWithoutAreaKeepsItsLastLayoutAndScale)
{
    editor->setSize (1279, 1000);
    const auto passes = editor->getLayoutPassCount();
    const auto canvasTransform = editor->getChildComponent (0)->getTransform();

    for (const auto& size : {Size{0, 0}, Size{0, 500}, Size{500, 0}, Size{-10, -10}})
    {
        editor->setSize (size.width, size.height);
        EXPECT_EQ (editor->getLayoutPassCount(), passes);
        EXPECT_EQ (editor->getChildComponent (0)->getTransform(), canvasTransform);
    }

    editor->setSize (968, 757);
    EXPECT_EQ (editor->getLayoutPassCount(), passes + 1);
    EXPECT_EQ (editor->getChildComponent (0)->getTransform().mat00, 0.55f);
}

TEST_F (EditorFrame, TheResizeLimitsAndAspectHoldForTheHostAndTheCornerResizer)
{
    ASSERT_TRUE (editor->isResizable());
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 880);
    EXPECT_EQ (constrainer->getMinimumHeight(), 688);
    EXPECT_EQ (constrainer->getMaximumWidth(), 3520);
    EXPECT_EQ (constrainer->getMaximumHeight(), 2752);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1760.0 / 1376.0);

    struct Case
    {
        juce::Rectangle<int> asked;
        Size expected;
    };
    for (const auto& row : {Case{{0, 0, 400, 300}, {880, 688}}, Case{{0, 0, 6000, 5000}, {3520, 2752}}})
    {
        constrainer->setBoundsForComponent (editor.get(), row.asked, false, false, true, true);
        EXPECT_EQ (editor->getWidth(), row.expected.width);
        EXPECT_EQ (editor->getHeight(), row.expected.height);
    }
}

TEST_F (EditorFrame, ClosingWritesTheWidthForTheNextOpening)
{
    for (const auto& [closedAt, stored] :
         {std::pair{Size{1279, 1000}, 1279}, std::pair{Size{3520, 2752}, 3520}, std::pair{Size{0, 0}, 880}})
    {
        editor->setSize (closedAt.width, closedAt.height);
        editor.reset();
        EXPECT_EQ (KVUiSettings::loadSavedEditorWidth(), stored);
        openEditor();
    }
}

TEST_F (EditorFrame, OnlyALeftClickReleasedOnTheMakerLogoOpensTheMakersAddress)
{
    if (!controls_test::hasDisplay())
        GTEST_SKIP() << "needs a display for real mouse events";

    juce::StringArray opened;
    editor->setLinkOpener ([&opened] (const juce::URL& url) { opened.add (url.toString (false)); });
    editor->addToDesktop (0);
    editor->setVisible (true);
    TestMouse mouse (*editor);

    const auto logo = centreOf (*editor, "makerLogo");
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    mouse.click (logo, logo, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    mouse.click (logo, logo.translated (400.0f, 300.0f), left);
    mouse.click (centreOf (*editor, "productLogo"), centreOf (*editor, "productLogo"), left);
    mouse.click ({500.0f, 500.0f}, {500.0f, 500.0f}, left);
    EXPECT_TRUE (opened.isEmpty()) << opened.joinIntoString (", ");

    mouse.click (logo, logo, left);
    EXPECT_EQ (opened, juce::StringArray (juce::URL (ORNEX_MAKER_URL).toString (false)));

    EXPECT_EQ (editor_test::findControl (*editor, "makerLogo")->getMouseCursor(),
               juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (EditorFrame, AClickOnAboutOpensTheAboutBoxAndReturnClosesIt)
{
    if (!controls_test::hasDisplay())
        GTEST_SKIP() << "needs a display for real mouse events and modal windows";

    editor->addToDesktop (0);
    editor->setVisible (true);
    TestMouse mouse (*editor);
    ASSERT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    const auto about = centreOf (*editor, "aboutButton");
    mouse.click (about, about, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));

    juce::Component::SafePointer<juce::AlertWindow> box (
        dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()));
    ASSERT_NE (box.getComponent(), nullptr) << "ABOUT opened no modal box";
    EXPECT_EQ (box->getName(), KVAboutBox::title);
    EXPECT_TRUE (box->isShowing());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);

    // Through Component, where keyPressed is public; the click and the deletion arrive as messages.
    juce::Component& asComponent = *box;
    EXPECT_TRUE (asComponent.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    for (int i = 0; i < 200 && box != nullptr; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_EQ (box.getComponent(), nullptr) << "the box is still open";
    delete box.getComponent();
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F (EditorFrame, HoverHelpShowsWhileTheMouseIsOverTheWindow)
{
    if (!controls_test::hasDisplay())
        GTEST_SKIP() << "needs a display for the pointer";

    const auto tooltipWindow = [this]() -> juce::TooltipWindow*
    {
        for (auto* child : editor->getChildren())
            if (auto* window = dynamic_cast<juce::TooltipWindow*> (child))
                return window;
        return nullptr;
    };
    const auto pointAtScreen = [] (juce::Point<int> onScreen)
    {
        XScreen::movePointerTo (onScreen.x, onScreen.y);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    };
    const auto pointAt = [&] (juce::Point<int> local) { pointAtScreen (editor->localPointToGlobal (local)); };
    // The bottom left of the screen, below every window here.
    const juce::Point<int> elsewhere (10, 1190);

    // Away from where other test programs, which may run alongside, put their windows; ABOUT
    // stays on the screen.
    editor->setTopLeftPosition (1000, 1000);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pointAtScreen (elsewhere);
    editor->timerCallback();
    EXPECT_EQ (tooltipWindow(), nullptr) << "no tooltip window while the mouse is elsewhere";

    // Resting on ABOUT: after the tooltip delay its tip shows (to the active application only).
    editor->toFront (true);
    pointAt (centreOf (*editor, "aboutButton").toInt());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
    ASSERT_NE (tooltipWindow(), nullptr);
    EXPECT_TRUE (tooltipWindow()->isVisible());
    EXPECT_EQ (tooltipWindow()->getTipFor (*editor_test::findControl (*editor, "aboutButton")), "About ORNEX");

    pointAtScreen (elsewhere);
    editor->timerCallback();
    EXPECT_EQ (tooltipWindow(), nullptr);
}
