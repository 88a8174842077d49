// The editor's dialogs as a user meets them in a real window on the (virtual) screen: each
// one opens centred over the editor wherever the editor is, in the dark dialog theme, with
// its icon whole inside it, and SAVE AS takes a typed name at once. Each belongs to the window
// that holds the editor: transient for it, and closed, doing nothing, when the host hides that
// window or the editor goes. The dialogs are also
// rendered to PNG files under build/editor-pictures/ for a person to look at. Needs a
// display (xvfb-run).

#include "DialogDriver.h"
#include "EditorTestSupport.h"
#include "editor/KVAboutBox.h"
#include "editor/KVDialogTheme.h"
#include "presets/KVUserPresetStore.h"
#include "support/PresetBlob.h"
#include "support/XScreen.h"

#include <functional>
#include <memory>

namespace
{
using editor_test::buttonOf;
using editor_test::modalDialog;
using editor_test::settle;

// Keys as the dialog's window hands them on from the window system: to the component that
// has the keyboard focus, or to the window itself when none of its components has.
void type (juce::Component& window, const juce::String& text)
{
    for (auto character : text)
        window.getPeer()->handleKeyPress (juce::KeyPress (0, juce::ModifierKeys(), character));
}

void press (juce::Component& window, int keyCode)
{
    window.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
}

// Whether the dialog was painted with a part of its icon in its outermost columns and rows,
// where a cut-off icon shows, and the bounds of what it painted in its icon column above the
// buttons (empty when nothing).
struct IconPaint
{
    bool touchesTheEdge = false;
    juce::Rectangle<int> bounds;
};

IconPaint iconPaintOf (const juce::Image& picture, int buttonsTop)
{
    const auto background = KVPalette::dialogBackground;
    const auto isBackground = [&] (int x, int y)
    { return controls_test::coloursNear (picture.getPixelAt (x, y), background, 6); };

    IconPaint paint;
    // Inside the outline (two pixels) and the rounded corners.
    for (int y = 6; y < picture.getHeight() - 6; ++y)
        for (int x = 2; x < 6; ++x)
            paint.touchesTheEdge = paint.touchesTheEdge || !isBackground (x, y);
    for (int x = 6; x < 80; ++x)
        for (int y = 2; y < 6; ++y)
            paint.touchesTheEdge = paint.touchesTheEdge || !isBackground (x, y);

    int left = picture.getWidth(), top = picture.getHeight(), right = -1, bottom = -1;
    for (int y = 2; y < buttonsTop; ++y)
    {
        for (int x = 2; x < 81; ++x)
        {
            if (!isBackground (x, y))
            {
                left = std::min (left, x);
                right = std::max (right, x + 1);
                top = std::min (top, y);
                bottom = std::max (bottom, y + 1);
            }
        }
    }
    if (right > left)
        paint.bounds = juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
    return paint;
}

int buttonsTopOf (juce::AlertWindow& dialog)
{
    int top = dialog.getHeight();
    for (auto* child : dialog.getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            top = std::min (top, child->getY());
    return top;
}

// An editor on the screen over a processor whose current preset is "Kick", one of the
// user presets, so every preset dialog can open.
class Dialogs : public testing::Test
{
public:
    void click (const char* buttonId)
    {
        editor_test::control<juce::TextButton> (*editor, buttonId).triggerClick();
        settle();
    }

protected:
    void SetUp() override
    {
        if (!controls_test::hasDisplay())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";

        ASSERT_TRUE (home.presetFolder().createDirectory());
        const auto blob = presetBlob (1234.0f, "Kick");
        ASSERT_TRUE (
            home.presetFolder().getChildFile ("Kick.kvornexpreset").replaceWithData (blob.getData(), blob.getSize()));
        playing.processor.setCurrentPresetName ("Kick");
        editor = std::make_unique<KVQuorbelAudioProcessorEditor> (playing.processor);
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        editor.reset();
        settle();
    }

    void showEditorAt (juce::Point<int> topLeft)
    {
        editor->setTopLeftPosition (topLeft);
        if (!editor->isOnDesktop())
            editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (true);
        settle();
    }

    editor_test::ScopedEditorHome home;
    editor_test::PlayingProcessor playing;
    std::unique_ptr<KVQuorbelAudioProcessorEditor> editor;
};

struct DialogCase
{
    const char* name;     // also the picture's file name
    const char* title;    // of the dialog that must be open
    const char* cancelBy; // the button that closes it without doing anything
    bool hasIcon;         // without one, text and fields use the icon's column
    std::function<void (Dialogs&)> open;
};

const std::vector<DialogCase>& everyDialog()
{
    static const std::vector<DialogCase> dialogs{
        {"save-as", KVPresetTexts::saveAsTitle, "Cancel", false,
         [] (Dialogs& test) { test.click ("saveAsPresetButton"); }},
        {"delete-confirmation", KVPresetTexts::deleteTitle, "Cancel", true,
         [] (Dialogs& test) { test.click ("deletePresetButton"); }},
        {"message", "ORNEX", "OK", true,
         [] (Dialogs& test)
         {
             // A name that sanitises to nothing: SAVE AS closes and a message says so.
             test.click ("saveAsPresetButton");
             auto* saveAs = modalDialog();
             ASSERT_NE (saveAs, nullptr);
             saveAs->getTextEditor (KVPresetTexts::saveAsNameEditor)->setText (" . ");
             buttonOf (*saveAs, "Save")->triggerClick();
             settle();
         }},
        {"about", KVAboutBox::title, "OK", false, [] (Dialogs& test) { test.click ("aboutButton"); }},
    };
    return dialogs;
}

// Opens the case's dialog: the modal one then, if it has the case's title (else a failure and null).
juce::AlertWindow* openDialog (Dialogs& test, const DialogCase& dialogCase)
{
    dialogCase.open (test);
    auto* dialog = modalDialog();
    if (dialog == nullptr || dialog->getName() != dialogCase.title)
    {
        ADD_FAILURE() << dialogCase.name << " opened no dialog titled " << dialogCase.title;
        return nullptr;
    }
    return dialog;
}
} // namespace

TEST_F (Dialogs, SaveAsTakesATypedNameAtOnceAndReturnSavesIt)
{
    showEditorAt ({300, 200});
    click ("saveAsPresetButton");

    auto* dialog = modalDialog();
    ASSERT_NE (dialog, nullptr);
    auto* nameField = dialog->getTextEditor (KVPresetTexts::saveAsNameEditor);
    ASSERT_NE (nameField, nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nameField) << "the name field has the focus";
    EXPECT_EQ (nameField->getHighlightedText(), "Kick Copy") << "its prefilled text is selected";

    // Typing replaces the selected text; Return is Save.
    type (*dialog, "Snare 2");
    EXPECT_EQ (nameField->getText(), "Snare 2");
    press (*dialog, juce::KeyPress::returnKey);
    settle();

    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_TRUE (home.presetFolder().getChildFile ("Snare 2.kvornexpreset").existsAsFile());
    EXPECT_EQ (editor_test::control<KVSingleClickComboBox> (*editor, "userPresetBox").getText(), "Snare 2");
    EXPECT_EQ (playing.processor.getCurrentPresetName(), "Snare 2");
}

TEST_F (Dialogs, EveryDialogOpensCentredOverTheEditorThemedWithItsIconWhole)
{

    const auto pictures = juce::File (ORNEX_EDITOR_PICTURES_DIR);
    ASSERT_TRUE (pictures.createDirectory());

    // Far from the screen's centre (960, 600), then so near the bottom right corner that a
    // dialog centred over the editor would leave the screen: JUCE keeps it 12 pixels inside.
    for (const auto topLeft : {juce::Point<int> (20, 30), juce::Point<int> (1500, 1000)})
    {
        SCOPED_TRACE ("editor at " + topLeft.toString().toStdString());
        showEditorAt (topLeft);
        const auto editorOnScreen = editor->getScreenBounds();
        const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editorOnScreen)->userArea;

        for (const auto& dialogCase : everyDialog())
        {
            SCOPED_TRACE (dialogCase.name);
            juce::Component::SafePointer<juce::AlertWindow> dialog (openDialog (*this, dialogCase));
            ASSERT_NE (dialog.getComponent(), nullptr);
            EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);

            const auto bounds = dialog->getScreenBounds();
            const auto centred = bounds.withCentre (editorOnScreen.getCentre());
            EXPECT_EQ (bounds, centred.constrainedWithin (screen.reduced (12)))
                << "editor " << editorOnScreen.toString() << ", dialog " << bounds.toString();
            if (screen.reduced (12).contains (centred))
            {
                EXPECT_LE (bounds.getCentre().getDistanceFrom (editorOnScreen.getCentre()), 1);
            }

            EXPECT_EQ (dialog->findColour (juce::AlertWindow::backgroundColourId), KVPalette::dialogBackground);
            EXPECT_EQ (buttonOf (*dialog, dialogCase.cancelBy)->findColour (juce::TextButton::buttonColourId),
                       KVPalette::button);

            const auto picture = dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f);
            EXPECT_TRUE (controls_test::coloursNear (picture.getPixelAt (picture.getWidth() / 2, 4),
                                                     KVPalette::dialogBackground, 6))
                << "the dialog's own background";
            const auto icon = iconPaintOf (picture, buttonsTopOf (*dialog));
            EXPECT_FALSE (icon.touchesTheEdge) << "something is cut off at the dialog's left or top edge";
            if (dialogCase.hasIcon)
            {
                EXPECT_GE (icon.bounds.getWidth(), 30) << icon.bounds.toString();
                EXPECT_GE (icon.bounds.getHeight(), 30) << icon.bounds.toString();
                EXPECT_LE (icon.bounds.getRight(), 80) << "the icon runs under the text: " << icon.bounds.toString();
            }

            if (topLeft.x < 100)
            {
                const auto file = pictures.getChildFile (juce::String ("dialog-") + dialogCase.name + ".png");
                EXPECT_TRUE (controls_test::writePng (
                    dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 2.0f), file));
            }

            buttonOf (*dialog, dialogCase.cancelBy)->triggerClick();
            settle();
            EXPECT_EQ (dialog.getComponent(), nullptr) << dialogCase.cancelBy << " closes it";
        }
    }
}

namespace
{
juce::StringArray presetsIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.kvornexpreset"))
        names.add (file.getFileNameWithoutExtension());
    return names;
}

unsigned long windowOf (juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();
    return peer != nullptr ? (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle() : 0;
}

// What the X server holds of this dialog's window, read through a connection of the test's own.
XScreen::WindowFacts serverFactsOf (juce::AlertWindow& dialog)
{
    for (const auto& facts : XScreen::findWindowsTitled (dialog.getName().toStdString()))
        if (facts.id == windowOf (dialog))
            return facts;
    return {};
}
} // namespace

TEST_F (Dialogs, EachBelongsToTheHostWindowAndClosesUndoneWhenTheHostHidesIt)
{
    // The editor's window inside a host's window of another connection, as a host attaches the view.
    XScreen::HostWindow host (200, 150, editor->getWidth(), editor->getHeight());
    ASSERT_NE (host.id(), 0u);
    editor->addToDesktop (0, (void*)(juce::pointer_sized_uint)host.id());
    editor->setVisible (true);
    ASSERT_TRUE (host.setShown (true));
    settle();

    for (const auto& dialogCase : everyDialog())
    {
        SCOPED_TRACE (dialogCase.name);
        juce::Component::SafePointer<juce::AlertWindow> dialog (openDialog (*this, dialogCase));
        ASSERT_NE (dialog.getComponent(), nullptr);

        // Left to itself, SAVE AS would save this name and the confirmation would delete Kick.
        if (auto* nameField = dialog->getTextEditor (KVPresetTexts::saveAsNameEditor))
            nameField->setText ("Typed before the window hid");

        const auto facts = serverFactsOf (*dialog);
        ASSERT_NE (facts.id, 0u) << "the dialog's window is not on the server";
        EXPECT_TRUE (facts.viewable);
        EXPECT_EQ (facts.transientFor, host.id()) << "transient for the host's window, not for " << facts.transientFor;

        ASSERT_TRUE (host.setShown (false));
        editor->timerCallback();
        settle();

        EXPECT_EQ (dialog.getComponent(), nullptr) << "the dialog stays open behind the hidden window";
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0) << "and nothing follows it";
        for (const auto& left : XScreen::findWindowsTitled (dialogCase.title))
            EXPECT_FALSE (left.viewable) << "a window of the dialog's title shows: " << left.id;
        EXPECT_EQ (presetsIn (home.presetFolder()).joinIntoString ("|"), "Kick") << "nothing saved or deleted";

        ASSERT_TRUE (host.setShown (true));
        editor->timerCallback();
    }
    editor->removeFromDesktop();
}

TEST_F (Dialogs, ClosingTheEditorTakesEveryDialogWithItAndDoesNothingElse)
{
    for (const auto& dialogCase : everyDialog())
    {
        SCOPED_TRACE (dialogCase.name);
        showEditorAt ({300, 200});
        juce::Component::SafePointer<juce::AlertWindow> dialog (openDialog (*this, dialogCase));
        ASSERT_NE (dialog.getComponent(), nullptr);
        if (auto* nameField = dialog->getTextEditor (KVPresetTexts::saveAsNameEditor))
            nameField->setText ("Typed before the view closed");

        editor.reset();
        settle();

        EXPECT_EQ (dialog.getComponent(), nullptr) << "the dialog outlives the editor";
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
        EXPECT_EQ (presetsIn (home.presetFolder()).joinIntoString ("|"), "Kick");

        editor = std::make_unique<KVQuorbelAudioProcessorEditor> (playing.processor);
    }
}
