// The preset row at the top of the window and where it sits: the user preset box, "<"
// and ">", SAVE, SAVE AS and DELETE, and the factory preset box, which is built and bound
// but never shown. The user preset store does the work (list, load, save, delete,
// messages); the row forwards each action to it and mirrors its list, selection and
// enabled states. The two dialogs are asynchronous and belong to the editor's dialogs: a
// dialog closed with the editor, or because the host hid its window, does nothing.

#include "editor/KVDialogTheme.h"
#include "editor/KVEditorPlacements.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "presets/KVFactoryPresets.h"

#include <functional>
#include <tuple>

namespace
{
using Outcome = KVPresetResult::Outcome;

constexpr int dialogAccepted = 1, dialogDismissed = 0;

// Accept on Return, dismiss on Escape.
void addDialogButtons (juce::AlertWindow& dialog, const char* acceptText)
{
    dialog.addButton (acceptText, dialogAccepted, juce::KeyPress (juce::KeyPress::returnKey));
    dialog.addButton ("Cancel", dialogDismissed, juce::KeyPress (juce::KeyPress::escapeKey));
}
} // namespace

void KVQuorbelAudioProcessorEditor::buildPresetRow()
{
    factoryPresetBox.setTextWhenNothingSelected ("FACTORY PRESETS");
    const auto& factoryPresets = getFactoryPresets();
    for (int i = 0; i < (int)factoryPresets.size(); ++i)
        factoryPresetBox.addItem (factoryPresets[(size_t)i].name, i + 1);
    factoryPresetBox.onChange = [this] { onFactoryPresetChosen(); };
    factoryPresetBox.setVisible (false);

    userPresetBox.setTextWhenNothingSelected ("USER PRESETS");
    userPresetBox.setLookAndFeel (&downwardComboLookAndFeel);
    userPresetBox.onChange = [this] { onUserPresetChosen(); };
    addAndMakeVisible (userPresetBox);

    const std::tuple<juce::TextButton*, const char*, std::function<void()>> buttons[] = {
        {&previousPresetButton, "Previous user preset", [this] { showLoadResult (presetStore.step (-1)); }},
        {&nextPresetButton, "Next user preset", [this] { showLoadResult (presetStore.step (+1)); }},
        {&savePresetButton, "Save changes to the selected preset", [this] { onSavePresetClicked(); }},
        {&saveAsPresetButton, "Save the current ORNEX patch as a new preset", [this] { showSavePresetAsDialog(); }},
        {&deletePresetButton, "Delete selected user preset", [this] { confirmDeleteSelectedPreset(); }},
    };
    for (const auto& [button, tooltip, onClick] : buttons)
    {
        button->setTooltip (tooltip);
        button->onClick = onClick;
        addAndMakeVisible (*button);
    }

    // The store listed the folder when it was built, so the preset the processor reports
    // is selected as the window opens.
    refreshUserPresetList();
}

void KVQuorbelAudioProcessorEditor::placePresetRow (KVEditorPlacements& place)
{
    place.add (userPresetBox, {230, 18, 180, 27});
    place.add (previousPresetButton, {414, 18, 26, 27});
    place.add (nextPresetButton, {442, 18, 26, 27});
    place.add (savePresetButton, {475, 18, 58, 27});
    place.add (saveAsPresetButton, {537, 18, 78, 27});
    place.add (deletePresetButton, {619, 18, 68, 27});
}

//======================================================================================
// The box and the buttons as the store sees them

void KVQuorbelAudioProcessorEditor::refreshUserPresetList()
{
    const juce::ScopedValueSetter<bool> refreshing (isRefreshingPresetList, true);

    userPresetBox.clear (juce::dontSendNotification);
    const auto names = presetStore.getNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty())
            userPresetBox.addItem (names[i], i + 1);

    syncPresetRow();
}

void KVQuorbelAudioProcessorEditor::syncPresetRow()
{
    const auto selected = presetStore.getSelectedIndex();
    {
        const juce::ScopedValueSetter<bool> refreshing (isRefreshingPresetList, true);
        userPresetBox.setSelectedId (selected + 1, juce::dontSendNotification);
    }
    shownPresetIndex = selected;

    previousPresetButton.setEnabled (presetStore.canStep());
    nextPresetButton.setEnabled (presetStore.canStep());
    deletePresetButton.setEnabled (presetStore.canDelete());
}

// A host's state restore, RESET ALL or a factory preset changes the processor's preset
// name, and with it the store's selection; the box follows on the next tick. An unchanged
// selection costs one name comparison per preset, and an open pop-up is left alone.
void KVQuorbelAudioProcessorEditor::followPresetSelection()
{
    if (presetStore.getSelectedIndex() != shownPresetIndex && !userPresetBox.isPopupActive())
        syncPresetRow();
}

void KVQuorbelAudioProcessorEditor::showPresetResult (const KVPresetResult& result)
{
    if (result.listChanged)
        refreshUserPresetList();
    else
        syncPresetRow(); // a failed load puts the box back on the preset still loaded

    if (!result.message.isEmpty())
        dialogs.showMessage (result.message.title, result.message.text, juce::MessageBoxIconType::WarningIcon);
}

void KVQuorbelAudioProcessorEditor::showLoadResult (const KVPresetResult& result)
{
    if (result.outcome == Outcome::done)
    {
        refreshControlsFromProcessor();
        repaint();
    }
    showPresetResult (result);
}

//======================================================================================
// Choosing presets

void KVQuorbelAudioProcessorEditor::onUserPresetChosen()
{
    if (isRefreshingPresetList)
        return;

    factoryPresetBox.setSelectedId (0, juce::dontSendNotification);
    showLoadResult (presetStore.load (userPresetBox.getSelectedId() - 1));
}

void KVQuorbelAudioProcessorEditor::onFactoryPresetChosen()
{
    const auto id = factoryPresetBox.getSelectedId();
    if (id <= 0)
        return;

    {
        const juce::ScopedValueSetter<bool> refreshing (isRefreshingPresetList, true);
        userPresetBox.setSelectedId (0, juce::dontSendNotification);
    }
    applyFactoryPreset (audioProcessor, id);
    refreshControlsFromProcessor();
    repaint();
    syncPresetRow();
}

//======================================================================================
// Saving and deleting

void KVQuorbelAudioProcessorEditor::onSavePresetClicked()
{
    const auto result = presetStore.save();
    if (result.outcome == Outcome::needsName)
        showSavePresetAsDialog();
    else
        showPresetResult (result);
}

void KVQuorbelAudioProcessorEditor::showSavePresetAsDialog()
{
    if (saveAsWindow != nullptr)
    {
        saveAsWindow->toFront (true);
        return;
    }

    auto dialog = std::make_unique<KVDialogWindow> (KVPresetTexts::saveAsTitle, KVPresetTexts::saveAsPrompt,
                                                    juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor (KVPresetTexts::saveAsNameEditor, presetStore.getSaveAsInitialText(),
                           KVPresetTexts::saveAsNameLabel);
    addDialogButtons (*dialog, "Save");
    applyDialogTheme (*dialog);

    // The window passes its focus to the first of its children in focus order, which would be
    // a button (JUCE numbers them first), where typing goes nowhere. Numbered like them, the
    // field above them comes first, so it takes the focus, its text selected for typing over,
    // as the dialog opens and again whenever the window manager hands the dialog the focus.
    if (auto* nameField = dialog->getTextEditor (KVPresetTexts::saveAsNameEditor))
        nameField->setExplicitFocusOrder (1);

    saveAsWindow = &dialogs.open (
        std::move (dialog),
        [this] (int result, juce::AlertWindow& closed)
        {
            if (result == dialogAccepted)
                showPresetResult (presetStore.saveAs (closed.getTextEditorContents (KVPresetTexts::saveAsNameEditor)));
        });
}

void KVQuorbelAudioProcessorEditor::confirmDeleteSelectedPreset()
{
    const auto preset = presetStore.getSelectedPreset();
    if (!preset.has_value())
        return;

    // A confirmation held before goes without deleting anything.
    dialogs.close (deleteConfirmWindow.getComponent());

    auto dialog =
        std::make_unique<KVDialogWindow> (KVPresetTexts::deleteTitle, KVPresetTexts::deletePrompt (preset->getName()),
                                          juce::MessageBoxIconType::WarningIcon, this);
    addDialogButtons (*dialog, "Delete");
    applyDialogTheme (*dialog);

    deleteConfirmWindow = &dialogs.open (std::move (dialog),
                                         [this, toDelete = *preset] (int result, juce::AlertWindow&)
                                         {
                                             if (result == dialogAccepted)
                                                 showPresetResult (presetStore.remove (toDelete));
                                         });
}
