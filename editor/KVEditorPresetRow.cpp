// The preset row at the top of the window: the user preset box and its five buttons,
// and the factory preset box, which is built but never shown. The preset actions
// (list, load, step, save, save as, delete, factory presets) are wired by the preset
// management; until then the row stands with its texts and tooltips.

#include "editor/KVQuorbelAudioProcessorEditor.h"

void KVQuorbelAudioProcessorEditor::buildPresetRow()
{
    factoryPresetBox.setTextWhenNothingSelected ("FACTORY PRESETS");
    int factoryId = 1;
    for (const auto* name : {"INIT - Classic", "Deep 2:3", "Subterranean", "Fifth Orbit", "Glass Polyrhythm",
                             "Ladder Pulse", "Slow Harmonic Web", "Dual Sub Motion"})
        factoryPresetBox.addItem (name, factoryId++);
    // TODO(presets): factoryPresetBox.onChange = onFactoryPresetChosen.
    factoryPresetBox.setVisible (false);

    userPresetBox.setTextWhenNothingSelected ("USER PRESETS");
    userPresetBox.setLookAndFeel (&downwardComboLookAndFeel);
    // TODO(presets): userPresetBox.onChange = onUserPresetChosen.
    addAndMakeVisible (userPresetBox);

    const std::pair<juce::TextButton*, const char*> buttons[] = {
        {&previousPresetButton, "Previous user preset"},
        {&nextPresetButton, "Next user preset"},
        {&savePresetButton, "Save changes to the selected preset"},
        {&saveAsPresetButton, "Save the current ORNEX patch as a new preset"},
        {&deletePresetButton, "Delete selected user preset"},
    };
    for (const auto& [button, tooltip] : buttons)
    {
        button->setTooltip (tooltip);
        // TODO(presets): the button's onClick.
        addAndMakeVisible (*button);
    }

    // TODO(presets): refreshUserPresetList (audioProcessor.getCurrentPresetName()). Until the
    // list exists the row is as with an empty preset folder: nothing to step to or delete.
    previousPresetButton.setEnabled (false);
    nextPresetButton.setEnabled (false);
    deletePresetButton.setEnabled (false);
}
