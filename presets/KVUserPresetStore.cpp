/*
 * Holds the user preset row's logic. The store keeps a list of preset files read from the user
 * preset folder. It derives the selection from the processor's current preset name, using
 * lastChosenFile to choose among entries that share a name. Loads go through loadOrFail, which
 * reads a file, pushes its bytes into the processor as state and then announces the changed
 * parameters to the host; step calls it on copies of the list in wrap order. Saves go through
 * write, which sets the name before taking the state and puts the old name back when nothing was
 * written. Each action that changes the files, or finds one gone, rebuilds the list with refresh.
 */
#include "presets/KVUserPresetStore.h"
#include "presets/KVUserPresetFolder.h"
#include "processor/KVProcessorState.h"
#include "processor/KVQuorbelAudioProcessor.h"

#include <algorithm>

namespace KVPresetTexts
{
juce::String nameTaken (const juce::String& name)
{
    return "A preset named \"" + name +
           "\" already exists.\n\nChoose another name, or select that preset and use SAVE to overwrite it.";
}

juce::String deletePrompt (const juce::String& name)
{
    // The name passes through asValidText, so bytes that are not UTF-8 show as they do in the box.
    return "Delete preset \"" + asValidText (name) + "\"?";
}
} // namespace KVPresetTexts

namespace
{
using Outcome = KVPresetResult::Outcome;
using Status = KVRegularFiles::ReadResult::Status;
using KVRegularFiles::Kind;
using KVRegularFiles::sameBytes;

// The title is always messageTitle, so the message is never empty; only callers whose action
// rebuilt the list pass listChanged as true.
KVPresetResult warning (Outcome outcome, const juce::String& text, bool listChanged = false)
{
    return {outcome, {KVPresetTexts::messageTitle, text}, listChanged};
}

// A taken name is reported under the Save As title, whether saveAs found it or the write itself
// was refused.
KVPresetResult nameTakenResult (const juce::String& name)
{
    return {Outcome::nameTaken, {KVPresetTexts::saveAsMessageTitle, KVPresetTexts::nameTaken (name)}, false};
}

juce::String withPath (const char* text, const juce::String& path)
{
    // The path follows after a blank line, made valid text like the names.
    return juce::String (text) + "\n\n" + asValidText (path);
}

// Shorter data than the first block of a state is no state: the processor ignores it.
constexpr size_t minStateBytes = (size_t)KVProcessorState::blockSizes[0];

// The values are normalised and in getParameters() order; notifyHostOfChangedParameters compares
// against them by index.
std::vector<float> parameterValues (const juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (const auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace

KVUserPresetStore::KVUserPresetStore (KVQuorbelAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    refresh();
}

void KVUserPresetStore::refresh()
{
    presets = KVUserPresetFile::listIn (getUserPresetFolder());
}

juce::StringArray KVUserPresetStore::getNames() const
{
    juce::StringArray names;
    for (const auto& preset : presets)
        names.add (asValidText (preset.getName()));
    return names;
}

int KVUserPresetStore::getSelectedIndex() const
{
    const auto name = processor.getCurrentPresetName();
    if (name.isEmpty())
        return -1;

    // Names are compared byte for byte. Example: "Bass" sits at 2 and 5 and lastChosenFile is the
    // file at 5, so the result is 5. After a host restore, lastChosenFile may match neither entry,
    // and then 2 is returned.
    int firstOfName = -1;
    for (int i = 0; i < (int)presets.size(); ++i)
    {
        if (!sameBytes (presets[(size_t)i].getName(), name))
            continue;
        if (sameBytes (presets[(size_t)i].getFile().getFullPathName(), lastChosenFile.getFullPathName()))
            return i;
        if (firstOfName < 0)
            firstOfName = i;
    }
    return firstOfName;
}

std::optional<KVUserPresetFile> KVUserPresetStore::getSelectedPreset() const
{
    const auto index = getSelectedIndex();
    if (index < 0)
        return std::nullopt;
    return presets[(size_t)index];
}

juce::String KVUserPresetStore::getSaveAsInitialText() const
{
    const auto selected = getSelectedPreset();
    // Example: "Lead" is selected, so the dialog starts with "Lead Copy".
    return selected.has_value() ? asValidText (selected->getName()) + " Copy" : juce::String();
}

//======================================================================================
KVPresetResult KVUserPresetStore::load (int index)
{
    // An index out of range gives the default result: unchanged, no message, list as it was.
    if (index < 0 || index >= (int)presets.size())
        return {};
    return loadOrFail (presets[(size_t)index]);
}

KVPresetResult KVUserPresetStore::loadOrFail (KVUserPresetFile preset)
{
    // The folder is looked up again: it may have moved since the list was built.
    const auto read = preset.getFolder() == getUserPresetFolder() ? preset.read() : KVRegularFiles::ReadResult{};
    // A vanished file rebuilds the list and reports it with listChanged set, so the row refreshes
    // its box.
    if (read.status == Status::missing)
    {
        refresh();
        return warning (Outcome::fileMissing, KVPresetTexts::fileMissing, true);
    }
    // The processor ignores data shorter than its first block, so such data is refused here and
    // the state and name stay as they were.
    if (read.status != Status::ok || read.bytes.getSize() < minStateBytes)
        return warning (Outcome::loadFailed,
                        withPath (KVPresetTexts::couldNotLoad, preset.getFile().getFullPathName()));

    // Captured before the state push, so the comparison afterwards finds exactly what the load
    // changed.
    const auto valuesBefore = parameterValues (processor);
    processor.setStateInformation (read.bytes.getData(), (int)read.bytes.getSize());
    // Set after the state, so the file's own name becomes the current name and thus the selection.
    processor.setCurrentPresetName (preset.getName());
    // Among entries of the same name, getSelectedIndex now picks this file.
    lastChosenFile = preset.getFile();
    notifyHostOfChangedParameters (valuesBefore);
    return {Outcome::done, {}, false};
}

// The push of a state load sets the parameters silently; the host's view of them would
// stay as it was. Each changed value is announced as an edit of its own, as a user's
// would be, and the host is told that state beyond the parameters changed too (the
// sample-and-hold loops and the preset name), so it marks the project as modified.
void KVUserPresetStore::notifyHostOfChangedParameters (const std::vector<float>& valuesBefore)
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = parameters[i];
        const auto value = parameter->getValue();
        // A parameter with no value from before counts as changed and is announced.
        if ((size_t)i < valuesBefore.size() && valuesBefore[(size_t)i] == value)
            continue;

        parameter->beginChangeGesture();
        parameter->sendValueChangedMessageToListeners (value);
        parameter->endChangeGesture();
    }
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

KVPresetResult KVUserPresetStore::step (int direction)
{
    const auto count = (int)presets.size();
    if (count == 0 || direction == 0)
        return {};

    const auto stride = direction > 0 ? 1 : -1;
    const auto current = getSelectedIndex();
    // With nothing selected, the start sits just outside the list. Example: count 4 and stride -1
    // give start 4, so the first candidate is 3, the last preset.
    const auto start = current >= 0 ? current : (stride > 0 ? -1 : count);
    // The selected preset itself is not a candidate. A single selected preset therefore gives no
    // candidates, and unchanged is returned.
    const auto candidates = current >= 0 ? count - 1 : count;

    // Copies: a load that finds its file gone rebuilds the list.
    std::vector<KVUserPresetFile> order;
    for (int k = 1; k <= candidates; ++k)
        order.push_back (presets[(size_t)(((start + k * stride) % count + count) % count)]);

    KVPresetResult firstFailure;
    bool listChanged = false;
    for (const auto& preset : order)
    {
        // loadOrFail may call refresh and replace presets; the copies in order stay valid.
        auto result = loadOrFail (preset);
        listChanged = listChanged || result.listChanged;
        if (result.outcome == Outcome::done)
        {
            // A successful load still carries the first failure's message, so the user learns of
            // the skipped preset.
            result.message = firstFailure.message;
            result.listChanged = listChanged;
            return result;
        }
        if (firstFailure.message.isEmpty())
            firstFailure = result;
    }

    // When every candidate failed, the first failure is returned, or unchanged when there were no
    // candidates.
    firstFailure.listChanged = listChanged;
    return firstFailure;
}

//======================================================================================
KVPresetResult KVUserPresetStore::save()
{
    const auto selected = getSelectedPreset();
    if (!selected.has_value())
        return {Outcome::needsName, {}, false};
    // SAVE replaces the selected preset's own file.
    return write (*selected, KVRegularFiles::IfTaken::replace);
}

KVPresetResult KVUserPresetStore::saveAs (const juce::String& typedName)
{
    const auto name = sanitisePresetName (typedName);
    // An empty name after sanitising is refused before any file is touched.
    if (name.isEmpty())
        return warning (Outcome::invalidName, KVPresetTexts::invalidName);

    const auto folder = getUserPresetFolder();
    const auto preset = KVUserPresetFile::named (folder, name);
    if (!preset.has_value()) // no Documents folder to save into
        return warning (Outcome::saveFailed, withPath (KVPresetTexts::couldNotSave, name + userPresetFileExtension));

    // A name that cannot be looked at is not taken: the write then fails and says so.
    const auto kind = KVRegularFiles::kindOf (preset->getFile());
    const auto listed = KVUserPresetFile::listIn (folder);
    // The name counts as taken when anything exists at the exact path, or when a freshly listed
    // preset has the name in any letter case. Example: "bass" is refused while "Bass" is listed.
    const bool taken = (kind != Kind::nothing && kind != Kind::unknown) ||
                       std::any_of (listed.begin(), listed.end(),
                                    [&name] (const auto& other) { return other.getName().equalsIgnoreCase (name); });
    if (taken)
        return nameTakenResult (name);

    // Another host may save the same name meanwhile: the write itself never replaces.
    return write (*preset, KVRegularFiles::IfTaken::refuse);
}

KVPresetResult KVUserPresetStore::write (const KVUserPresetFile& preset, KVRegularFiles::IfTaken ifTaken)
{
    const auto folder = getUserPresetFolder();

    // The blob carries the name it is saved under.
    const auto previousName = processor.getCurrentPresetName();
    processor.setCurrentPresetName (preset.getName());
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    using KVRegularFiles::WriteResult;
    // A write is only tried when the preset lies in the current folder, that folder exists and the
    // processor produced bytes; otherwise it counts as failed.
    const auto written = preset.getFolder() == folder && folder.isDirectory() && !blob.isEmpty()
                             ? preset.write (blob, ifTaken)
                             : WriteResult::failed;
    if (written != WriteResult::written)
    {
        // Putting the old name back leaves the processor as it was after a failed save, as
        // saveFailed and nameTaken promise.
        processor.setCurrentPresetName (previousName);
        if (written == WriteResult::nameTaken)
            return nameTakenResult (preset.getName());
        return warning (Outcome::saveFailed,
                        withPath (KVPresetTexts::couldNotSave, preset.getFile().getFullPathName()));
    }

    // Recorded before the rebuild, so the new entry is selected even if another preset shares its
    // name.
    lastChosenFile = preset.getFile();
    refresh();
    return {Outcome::done, {}, true};
}

KVPresetResult KVUserPresetStore::remove (KVUserPresetFile preset)
{
    // A file that cannot be looked at may well be there: its delete failed.
    const auto kind = KVRegularFiles::kindOf (preset.getFile());
    // A preset from another folder, or a path holding no regular file, counts as gone.
    if (preset.getFolder() != getUserPresetFolder() || (kind != Kind::regularFile && kind != Kind::unknown))
    {
        refresh();
        return warning (Outcome::fileMissing, KVPresetTexts::fileMissing, true);
    }

    // An unknown kind is reported as a failed delete without an attempt.
    if (kind == Kind::unknown || !preset.remove())
        return warning (Outcome::deleteFailed,
                        withPath (KVPresetTexts::couldNotDelete, preset.getFile().getFullPathName()));

    // The selection is cleared only when the deleted preset's name is the current one, byte for
    // byte.
    if (sameBytes (processor.getCurrentPresetName(), preset.getName()))
        clearSelection();
    refresh();
    return {Outcome::done, {}, true};
}

void KVUserPresetStore::clearSelection()
{
    processor.setCurrentPresetName ({});
    lastChosenFile = juce::File();
}
