#include "editor/KVEditorDialogs.h"

#include "platform/KVHostWindow.h"

#include <algorithm>

KVEditorDialogs::KVEditorDialogs (juce::Component& editorToServe)
    : editor (editorToServe)
{
}

KVEditorDialogs::~KVEditorDialogs()
{
    closeAll();
}

juce::AlertWindow& KVEditorDialogs::open (std::unique_ptr<KVDialogWindow> dialog, ResultHandler onResult)
{
    auto& shown = *dialog;
    dialogs.push_back (std::move (dialog));

    // Before the window maps: a window manager reads the owner when it first manages a window.
    KVHostWindow::makeTransientFor (shown, KVHostWindow::topLevelWindowHolding (editor));

    // A dialog deleted here before its button was pressed is gone when the framework's callback
    // arrives (it comes later, as a message), so the callback does nothing then.
    shown.enterModalState (true,
                           juce::ModalCallbackFunction::create (
                               [owner = juce::WeakReference<KVEditorDialogs> (this),
                                closed = juce::Component::SafePointer<juce::Component> (&shown),
                                onResult = std::move (onResult)] (int result)
                               {
                                   if (owner == nullptr)
                                       return;
                                   const auto dialog = owner->release (closed.getComponent());
                                   if (dialog == nullptr)
                                       return;

                                   // Closed before anything it leads to opens (a message about a typed name).
                                   dialog->setVisible (false);
                                   if (onResult)
                                       onResult (result, *dialog);
                               }),
                           false);
    return shown;
}

void KVEditorDialogs::showMessage (const juce::String& title, const juce::String& message,
                                   juce::MessageBoxIconType iconType)
{
    open (createMessageBox (title, message, iconType, &editor));
}

void KVEditorDialogs::closeAll()
{
    // Moved out first, so a dialog's deletion that reaches back here finds none held.
    const auto closing = std::move (dialogs);
    dialogs.clear();
}

void KVEditorDialogs::close (juce::Component* dialog)
{
    release (dialog).reset();
}

std::unique_ptr<KVDialogWindow> KVEditorDialogs::release (juce::Component* dialog)
{
    const auto found = std::find_if (dialogs.begin(), dialogs.end(),
                                     [dialog] (const auto& held) { return dialog != nullptr && held.get() == dialog; });
    if (found == dialogs.end())
        return nullptr;

    auto released = std::move (*found);
    dialogs.erase (found);
    return released;
}
