#pragma once

#include "presets/KVUserPresetFile.h"

class KVQuorbelAudioProcessor;

// A warning for the user: an empty title means there is nothing to show.
struct KVPresetMessage
{
    juce::String title, text;

    bool isEmpty() const { return title.isEmpty(); }
};

// What a preset action did, and what the preset row shows for it.
struct KVPresetResult
{
    enum class Outcome
    {
        done,        // loaded, saved or deleted
        unchanged,   // nothing to do (no presets to step through, no such entry)
        needsName,   // SAVE without a selected preset: the row asks for a name (Save As)
        invalidName, // nothing usable left of the name
        nameTaken,   // Save As to a name a preset already has
        saveFailed,  // nothing written, the old file and the preset name as they were
        loadFailed,  // the file could not be read or is no preset; nothing changed
        fileMissing, // the file has gone; the list was rebuilt
        deleteFailed // the file is still there
    };

    Outcome outcome = Outcome::unchanged;
    KVPresetMessage message;
    bool listChanged = false; // the row rebuilds its box from getNames()
};

// The user preset row's logic without its controls: the list of user presets, which one
// is selected, and load, save, save as, delete and stepping with wrap-around, each with
// the message the row shows. The row (box, buttons, dialogs) only forwards to it and
// mirrors getNames(), getSelectedIndex() and the enabled states. Message thread only.
//
// The selection is derived from the processor's current preset name, so it follows every
// change of that name: a load or save here, a host's state restore, RESET ALL (through
// clearSelection) and factory presets (which clear the name). SAVE therefore always writes
// the file that the box shows.
// The list is rebuilt at construction, after a save and after a delete or a load that
// found its file gone; files other programs add appear at the next rebuild.
class KVUserPresetStore
{
public:
    explicit KVUserPresetStore (KVQuorbelAudioProcessor& processor);

    // Rebuilds the list from the preset folder (creating the folder and migrating legacy
    // presets when needed).
    void refresh();

    const std::vector<KVUserPresetFile>& getPresets() const noexcept { return presets; }

    // The names as the box shows them: a file name's bytes that are not UTF-8 as U+FFFD.
    // The presets themselves keep the exact bytes, so each loads, saves and deletes its own file.
    juce::StringArray getNames() const;

    // The index of the preset the processor's current name stands for, or -1. Among entries
    // of the same name, the one last loaded or saved.
    int getSelectedIndex() const;
    std::optional<KVUserPresetFile> getSelectedPreset() const;

    bool canStep() const { return !presets.empty(); }          // "<" and ">"
    bool canDelete() const { return getSelectedIndex() >= 0; } // DELETE

    // Loads the preset at index: its bytes become the processor's state and its name the
    // current preset name, and the host hears of every parameter that changed.
    KVPresetResult load (int index);

    // Selects and loads the next (+1) or previous (-1) preset, wrapping around; nothing
    // selected starts from the first or the last. A preset that fails to load is passed
    // over, and the first failure reported (with done when a later one loaded).
    KVPresetResult step (int direction);

    // SAVE: writes the selected preset's own file; needsName when nothing is selected.
    KVPresetResult save();

    // SAVE AS: sanitises the typed name and writes a new preset of that name, which then
    // is the selection. A name taken by a listed preset in any letter case is refused, and
    // so is one that another program takes while the preset is being written.
    KVPresetResult saveAs (const juce::String& typedName);

    // Deletes the preset the delete confirmation was opened for. Deleting the current
    // preset clears the processor's current preset name.
    KVPresetResult remove (KVUserPresetFile preset);

    // Forgets the selection: the processor's current preset name becomes empty. RESET ALL
    // calls it, so SAVE afterwards asks for a name instead of overwriting the old preset.
    void clearSelection();

    // The Save As dialog's initial text: the selected name plus " Copy", or empty.
    juce::String getSaveAsInitialText() const;

private:
    KVPresetResult write (const KVUserPresetFile& preset, KVRegularFiles::IfTaken ifTaken);
    KVPresetResult loadOrFail (KVUserPresetFile preset);
    void notifyHostOfChangedParameters (const std::vector<float>& valuesBefore);

    KVQuorbelAudioProcessor& processor;
    std::vector<KVUserPresetFile> presets;
    juce::File lastChosenFile; // tells apart entries that share a name
};

// The texts of the preset row's messages and dialogs.
namespace KVPresetTexts
{
inline constexpr const char* messageTitle = "ORNEX";
inline constexpr const char* saveAsMessageTitle = "ORNEX - Save As";
inline constexpr const char* invalidName = "Please enter a valid preset name.";
inline constexpr const char* couldNotSave = "The preset could not be saved.";
inline constexpr const char* couldNotLoad = "The preset could not be loaded.";
inline constexpr const char* fileMissing = "The preset file no longer exists.";
inline constexpr const char* couldNotDelete = "The preset could not be deleted.";
juce::String nameTaken (const juce::String& name);

inline constexpr const char* saveAsTitle = "Save ORNEX Preset As";
inline constexpr const char* saveAsPrompt = "Enter a name for the new preset:";
inline constexpr const char* saveAsNameEditor = "name";
inline constexpr const char* saveAsNameLabel = "Preset Name:";
inline constexpr const char* deleteTitle = "Delete ORNEX Preset";
juce::String deletePrompt (const juce::String& name);
} // namespace KVPresetTexts
