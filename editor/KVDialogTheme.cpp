#include "editor/KVDialogTheme.h"

namespace
{
void applyTextFieldColours (juce::Component& target)
{
    using namespace KVThemeColours;

    target.setColour (juce::TextEditor::backgroundColourId, textFieldBackground);
    target.setColour (juce::TextEditor::textColourId, text);
    target.setColour (juce::TextEditor::highlightColourId, textHighlight);
    target.setColour (juce::TextEditor::highlightedTextColourId, textOnAccent);
    target.setColour (juce::TextEditor::outlineColourId, outline);
    target.setColour (juce::TextEditor::focusedOutlineColourId, accent);
}
} // namespace

void applyDialogTheme (juce::AlertWindow& window)
{
    using namespace KVThemeColours;

    window.setColour (juce::AlertWindow::backgroundColourId, dialogBackground);
    window.setColour (juce::AlertWindow::textColourId, text);
    window.setColour (juce::AlertWindow::outlineColourId, outline);
    applyTextFieldColours (window);

    // AlertWindow has no accessor for its buttons or fields: they are its children.
    for (auto* child : window.getChildren())
    {
        if (auto* textButton = dynamic_cast<juce::TextButton*> (child))
        {
            textButton->setColour (juce::TextButton::buttonColourId, button);
            textButton->setColour (juce::TextButton::buttonOnColourId, accent);
            textButton->setColour (juce::TextButton::textColourOffId, text);
            textButton->setColour (juce::TextButton::textColourOnId, textOnAccent);
        }

        // A child does not inherit colours set on its parent, so the window's
        // text-field colours alone would never reach its fields. Read-only text
        // blocks keep their own transparent look.
        if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && !field->isReadOnly())
            applyTextFieldColours (*field);
    }
}
