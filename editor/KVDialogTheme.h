#pragma once

#include "controls/KVPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// JUCE's dark alert box with its icon drawn whole, in the column the window keeps free for
// it left of the text. JUCE's own icon is larger than that column and hangs off the top left
// corner, so a small dialog shows it cut in half and running under the text.
class KVDialogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;
};

// An alert window in the dialog look, opened centred over the component it belongs to (JUCE
// keeps it inside that component's screen), or at the screen's centre without one. JUCE reads
// that component only to place the window before it shows, and the look is shared by every
// open dialog and lives as long as the last of them.
class KVDialogWindow : public juce::AlertWindow
{
public:
    KVDialogWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType iconType,
                    juce::Component* openedOver);
    ~KVDialogWindow() override;

private:
    juce::SharedResourcePointer<KVDialogLookAndFeel> look;
};

// Colours the window, its editable text fields and every button it holds at the
// moment of the call, so call it after the buttons and fields have been added.
void applyDialogTheme (juce::AlertWindow& window);

// A themed message with the framework's single default button (OK, on Return or Escape),
// centred over `openedOver`, ready to be shown.
std::unique_ptr<KVDialogWindow> createMessageBox (const juce::String& title, const juce::String& message,
                                                  juce::MessageBoxIconType iconType, juce::Component* openedOver);
