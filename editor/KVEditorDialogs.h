#pragma once

#include "editor/KVDialogTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// Every dialog one editor has open: SAVE AS, the delete confirmation, the messages and the
// about box. Each is a top-level window of its own, made transient for the host's window that
// holds the editor, so a window manager keeps it above that window and not behind it. They
// belong to the editor and go with it: closeAll (the editor calls it when the host hides its
// window) and the destructor close them as cancelled, so a dialog never floats alone over
// the host and nothing it would have saved or deleted happens.
class KVEditorDialogs
{
public:
    // What a closing button gives: its result, and the dialog, hidden and out of its modal
    // state but not yet deleted, so its fields can still be read.
    using ResultHandler = std::function<void (int result, juce::AlertWindow& dialog)>;

    explicit KVEditorDialogs (juce::Component& editorToServe);
    ~KVEditorDialogs();

    // Shows the dialog modally over the editor, with keyboard focus, and keeps it until one of
    // its buttons closes it (onResult runs then) or closeAll. Returns at once.
    juce::AlertWindow& open (std::unique_ptr<KVDialogWindow> dialog, ResultHandler onResult = {});

    // A themed message with the framework's single default button (OK, on Return or Escape).
    void showMessage (const juce::String& title, const juce::String& message, juce::MessageBoxIconType iconType);

    // Deletes every open dialog without running its handler.
    void closeAll();

    // Deletes one dialog opened here without running its handler; nothing for another.
    void close (juce::Component* dialog);

    bool isEmpty() const noexcept { return dialogs.empty(); }

private:
    std::unique_ptr<KVDialogWindow> release (juce::Component* dialog);

    juce::Component& editor;
    std::vector<std::unique_ptr<KVDialogWindow>> dialogs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KVEditorDialogs)
    JUCE_DECLARE_NON_COPYABLE (KVEditorDialogs)
};
