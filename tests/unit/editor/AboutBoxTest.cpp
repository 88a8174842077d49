/*
 * Checks the about box's text, the dark dialog theme, and the box's modal life.
 * KVAboutBox::message is split into lines and compared line by line. applyDialogTheme is checked
 * through findColour on a built alert window, its text field, its read-only block and each button.
 * KVEditorDialogs then opens the about box, Return closes it, and afterwards no modal component
 * and no held dialog may remain.
 */
#include "support/ControlTestSupport.h"
#include "editor/KVAboutBox.h"
#include "editor/KVDialogTheme.h"
#include "editor/KVEditorDialogs.h"

using namespace controls_test;

namespace
{
// Collects only direct children that are TextButtons, in child order; buttons nested deeper are
// not found.
std::vector<juce::TextButton*> buttonsOf (juce::Component& window)
{
    std::vector<juce::TextButton*> buttons;
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);
    return buttons;
}

// With no buttons among the children the per-button checks run zero times, so callers assert the
// button count first.
void expectThemed (juce::AlertWindow& window)
{
    EXPECT_EQ (window.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff121618));
    EXPECT_EQ (window.findColour (juce::AlertWindow::textColourId), juce::Colour (0xffe1e2de));
    EXPECT_EQ (window.findColour (juce::AlertWindow::outlineColourId), juce::Colour (0xff495054));
    EXPECT_EQ (window.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff0c0f11));
    EXPECT_EQ (window.findColour (juce::TextEditor::textColourId), juce::Colour (0xffe1e2de));
    EXPECT_EQ (window.findColour (juce::TextEditor::highlightColourId), juce::Colour (0x8cff6717));
    EXPECT_EQ (window.findColour (juce::TextEditor::highlightedTextColourId), juce::Colour (0xff050c0f));
    EXPECT_EQ (window.findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff495054));
    EXPECT_EQ (window.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xffff6717));

    for (auto* button : buttonsOf (window))
    {
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1d2428));
        EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffff6717));
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), juce::Colour (0xffe1e2de));
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), juce::Colour (0xff050c0f));
    }
}
} // namespace

TEST (AboutBox, MessageNamesProductVersionAndMaker)
{
    const auto lines = juce::StringArray::fromLines (KVAboutBox::message());
    // An ASSERT ends the test here on a wrong count, so the indexed reads below never go past the
    // end.
    ASSERT_EQ (lines.size(), 5);
    EXPECT_EQ (lines[0], "ORNEX");
    EXPECT_EQ (lines[1], "Analog Percussion Synthesizer");
    EXPECT_EQ (lines[2], "Version 1.0.0");
    EXPECT_TRUE (lines[3].contains ("KORVELINE"));
    // The last line is only the host part of ORNEX_MAKER_URL, not the whole URL.
    EXPECT_EQ (lines[4], juce::URL (ORNEX_MAKER_URL).getDomain());
    EXPECT_FALSE (KVAboutBox::message().endsWithChar ('\n'));
}

TEST (DialogTheme, ColoursTheWindowItsTextFieldsAndEveryButton)
{
    // An alert window lays itself out on a monitor as soon as it is built.
    if (!hasDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    juce::AlertWindow window ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    window.addTextEditor ("name", "text");
    window.addTextBlock ("A read-only block");
    window.addButton ("OK", 1);
    window.addButton ("Cancel", 0);
    applyDialogTheme (window);

    // Both added buttons must be direct children, so the per-button checks in expectThemed are not
    // vacuous.
    ASSERT_EQ (buttonsOf (window).size(), 2u);
    expectThemed (window);

    // Colours set on the window alone would not reach the field: JUCE does not inherit them.
    auto* field = window.getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff0c0f11));
    EXPECT_EQ (field->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xffff6717));
    EXPECT_EQ (field->findColour (juce::TextEditor::highlightColourId), juce::Colour (0x8cff6717));

    // The read-only text block keeps its transparent background.
    for (auto* child : window.getChildren())
    {
        // addTextBlock adds a read-only TextEditor. The editable name field is not read-only, so
        // this check leaves it out.
        if (auto* block = dynamic_cast<juce::TextEditor*> (child); block != nullptr && block->isReadOnly())
        {
            EXPECT_EQ (block->findColour (juce::TextEditor::backgroundColourId), juce::Colours::transparentBlack);
        }
    }
}

TEST (AboutBox, OpensModalThemedAndClosesOnReturn)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    juce::Component editor;
    KVEditorDialogs dialogs (editor);
    dialogs.open (createAboutBox (nullptr));

    // The SafePointer turns null once the window is deleted, which the waiting loop below relies
    // on.
    juce::Component::SafePointer<juce::AlertWindow> box (
        dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()));
    ASSERT_NE (box.getComponent(), nullptr);
    EXPECT_EQ (box->getName(), KVAboutBox::title);
    EXPECT_TRUE (box->isVisible());
    expectThemed (*box);

    const auto buttons = buttonsOf (*box);
    // The about box offers a single OK button and no Cancel.
    ASSERT_EQ (buttons.size(), 1u);
    EXPECT_EQ (buttons[0]->getButtonText(), "OK");

    // Through Component, where keyPressed is public: the window's own override handles it.
    juce::Component& asComponent = *box;
    EXPECT_TRUE (asComponent.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    // The click and the deletion arrive as messages; wait for them, not for a fixed time.
    for (int i = 0; i < 200 && box != nullptr; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_EQ (box.getComponent(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    // The dialogs holder has also dropped the closed box.
    EXPECT_TRUE (dialogs.isEmpty());
}
