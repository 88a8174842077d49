/*
 * Themes JUCE alert windows. A look-and-feel redraws the alert box with its icon fitted into the
 * left text column, and a window class installs that look for its lifetime. Two functions colour a
 * window's children and build a one-button message box. createMessageBox adds the OK button before
 * calling applyDialogTheme, because the theme only reaches children present at that moment. The
 * look is held through a SharedResourcePointer, so each window installs it in its constructor and
 * removes it in its destructor.
 */
#include "editor/KVDialogTheme.h"

#include "editor/KVEditorControlSetup.h"

namespace
{
// Sets the text-editor colour ids on one component; used both on the window and directly on each
// editable field.
void applyTextFieldColours (juce::Component& target)
{
    using namespace KVPalette;

    target.setColour (juce::TextEditor::backgroundColourId, textFieldBackground);
    target.setColour (juce::TextEditor::textColourId, text);
    target.setColour (juce::TextEditor::highlightColourId, textHighlight);
    target.setColour (juce::TextEditor::highlightedTextColourId, textOnAccent);
    target.setColour (juce::TextEditor::outlineColourId, outline);
    target.setColour (juce::TextEditor::focusedOutlineColourId, accent);
}

// The alert window lays its text out this far right of its left edge when it shows an icon,
// and the text starts this far down.
constexpr int iconColumnWidth = 80, textTop = 30;
// Largest icon side; drawAlertBox shrinks it when the window is shorter than the icon plus a
// text-top margin above and below.
constexpr int iconSize = 48;

// A warning gives a rounded triangle with '!', info a circle with 'i', and any other icon type a
// circle with '?'; the glyph is added to the same path as the shape.
juce::Path iconPath (juce::MessageBoxIconType type, juce::Rectangle<float> area)
{
    juce::Path icon;
    juce::juce_wchar character = '!';
    if (type == juce::MessageBoxIconType::WarningIcon)
    {
        icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                          area.getBottom());
        icon = icon.createPathWithRoundedCorners (4.0f);
    }
    else
    {
        character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        icon.addEllipse (area);
    }

    // The character is cut out of the shape.
    juce::GlyphArrangement glyphs;
    // The glyph is 70% of the area's height, pushed down by 12% of the height and centred on a
    // single line.
    glyphs.addFittedText ({area.getHeight() * 0.7f, juce::Font::bold}, juce::String::charToString (character),
                          area.getX(), area.getY() + area.getHeight() * 0.12f, area.getWidth(), area.getHeight(),
                          juce::Justification::centred, 1);
    glyphs.createPath (icon);
    // With even-odd filling, the region where the glyph overlaps the shape cancels out, which is
    // what leaves the hole.
    icon.setUsingNonZeroWinding (false);
    return icon;
}
} // namespace

void KVDialogLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window,
                                        const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    // The text is placed from the window's own bounds below, not from the area JUCE passes in.
    juce::ignoreUnused (textArea);
    constexpr float cornerSize = 4.0f;

    // The 2-pixel outline is stroked on the full bounds; the fill then goes one pixel inside, so
    // roughly one pixel of the outline stays visible around it.
    g.setColour (window.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (window.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = window.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (window.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    int iconSpaceUsed = 0;
    if (window.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // Example: a window 100 pixels tall gives bounds 98 tall, so side is min(48, 98 - 60) =
        // 38, and the icon sits (80 - 38) / 2 = 21 pixels right of the bounds' left edge, at y =
        // 30.
        const auto side = (float)juce::jmin (iconSize, bounds.getHeight() - 2 * textTop);
        const juce::Rectangle<float> area ((float)bounds.getX() + ((float)iconColumnWidth - side) * 0.5f,
                                           (float)textTop, side, side);
        // The icon always uses the accent colour, whatever the alert type.
        g.setColour (KVPalette::accent);
        g.fillPath (iconPath (window.getAlertType(), area));
        iconSpaceUsed = iconColumnWidth;
    }

    g.setColour (window.findColour (juce::AlertWindow::textColourId));
    // The text starts right of the icon column only when an icon was drawn; its height leaves room
    // for the button row plus 20 pixels.
    const juce::Rectangle<int> textBounds (bounds.getX() + iconSpaceUsed, textTop, bounds.getWidth(),
                                           bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}

KVDialogWindow::KVDialogWindow (const juce::String& title, const juce::String& message,
                                juce::MessageBoxIconType iconType, juce::Component* openedOver)
    : juce::AlertWindow (title, message, iconType, openedOver)
{
    // The look lives in the shared-pointer member, so it stays alive until the destructor has
    // detached it.
    setLookAndFeel (&look.get());
}

KVDialogWindow::~KVDialogWindow()
{
    // Detaches the look before the member holding it is destroyed, so the window is never left
    // pointing at a released look-and-feel.
    setLookAndFeel (nullptr);
}

void applyDialogTheme (juce::AlertWindow& window)
{
    using namespace KVPalette;

    window.setColour (juce::AlertWindow::backgroundColourId, dialogBackground);
    window.setColour (juce::AlertWindow::textColourId, text);
    window.setColour (juce::AlertWindow::outlineColourId, outline);
    applyTextFieldColours (window);

    // AlertWindow has no accessor for its buttons or fields: they are its children.
    for (auto* child : window.getChildren())
    {
        // Every text button child, including the OK button that createMessageBox adds, gets the
        // interface's button colours.
        if (auto* textButton = dynamic_cast<juce::TextButton*> (child))
            KVEditorControlSetup::styleTextButton (*textButton);

        // A child does not inherit colours set on its parent, so the window's
        // text-field colours alone would never reach its fields. Read-only text
        // blocks keep their own transparent look.
        if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && !field->isReadOnly())
            applyTextFieldColours (*field);
    }
}

std::unique_ptr<KVDialogWindow> createMessageBox (const juce::String& title, const juce::String& message,
                                                  juce::MessageBoxIconType iconType, juce::Component* openedOver)
{
    // The returned pointer owns the box; the caller decides when to show it, as showMessage does
    // by handing it to KVEditorDialogs::open.
    auto box = std::make_unique<KVDialogWindow> (title, message, iconType, openedOver);
    // The button and keys JUCE's own message box gives its single button.
    box->addButton (TRANS ("OK"), 0, juce::KeyPress (juce::KeyPress::escapeKey),
                    juce::KeyPress (juce::KeyPress::returnKey));
    // Themed after addButton, since applyDialogTheme styles only the buttons already present.
    applyDialogTheme (*box);
    return box;
}
