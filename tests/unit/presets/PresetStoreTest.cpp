// The preset row's logic through its store: each scenario a list of actions with the outcome,
// message, list, selection and sound that must follow each one.

#include "PresetTestSupport.h"
#include "processor/KVProcessorState.h"
#include "presets/KVFactoryPresets.h"
#include "presets/KVUserPresetStore.h"
#include "support/ParameterGestureRecorder.h"

#include <algorithm>
#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace presets_test;
using Outcome = KVPresetResult::Outcome;

namespace
{
// Gives every preset name its own filter cutoff, so the "sound" column can tell whose state is
// loaded. Masking with 0x3fff keeps the hash part within 0 to 16383, so cutoffs lie between 100
// and 16483.
float cutoffFor (const juce::String& presetName)
{
    return (float)(100 + (presetName.hashCode() & 0x3fff));
}

// One entry to create before a scenario runs.
struct FileSpec
{
    const char* fileName;
    const char* content = "blob"; // blob, empty, junk, folder, fifo, link or text
};

// Every action a scenario may take. perform turns each one into a store call or into a change made
// behind the store's back.
enum class Act
{
    refresh,
    load, // argument: index
    next,
    previous,
    save,
    saveAs,         // argument: typed name
    removeSelected, // as the delete confirmation does
    removeEntry,    // argument: index
    clearSelection,
    hostRestore,   // a host loads a state carrying the argument as its name
    factoryPreset, // argument: id
    deleteOutside  // argument: file name
};

// One action together with everything that must hold right after it.
struct Step
{
    Act act;
    juce::String argument;
    // Compared with perform's result. Actions that bypass the store report done.
    Outcome outcome;
    const char* selected; // the selected name afterwards, "#n" for index n, nullptr for none
    const char* names;    // the list afterwards joined by "|", or "?" to leave it unchecked
    juce::String message; // "title|text" with {folder} for the preset folder, "" for none
    const char* sound;    // whose sound plays afterwards: a preset's name, "-" the start, "host", or "?"
};

// A scenario: files created up front, then steps run in order against a single store.
struct StoreCase
{
    const char* what;
    std::vector<FileSpec> files;
    std::vector<Step> steps;
};

// 80 characters is the longest a sanitised name may be.
const juce::String k80 = juce::String::repeatedString ("k", 80);
// What remains when k79 + ". kick" is cut to 80 characters and the trailing dot is trimmed.
const juce::String k79 = juce::String::repeatedString ("k", 79);
// Save As refusal text. % marks where the name goes, trimmed as typed, so typing " kick " shows
// kick.
const char* const taken =
    "ORNEX - Save As|A preset named \"%\" already exists.\n\nChoose another name, or select that preset and use "
    "SAVE to overwrite it.";

juce::String takenMessage (const char* name)
{
    return juce::String (taken).replace ("%", name);
}

// "A|b|c|Kick|kick" shows names sorted without regard to case, then with it, so Kick comes before
// kick. In "a file that is no preset", next from A passes Empty and Junk, which both fail, and
// lands on Z, reporting only Empty, the first file passed. Previous from Z passes Junk first and
// reports that one instead.
const StoreCase storeCases[] = {
    {"listed by file name without regard to case, then with it",
     {{"b.kvornexpreset"}, {"A.kvornexpreset"}, {"c.kvornexpreset"}, {"kick.kvornexpreset"}, {"Kick.kvornexpreset"}},
     {{Act::refresh, "", Outcome::done, nullptr, "A|b|c|Kick|kick", "", "-"},
      {Act::load, "3", Outcome::done, "Kick", "?", "", "Kick"},
      {Act::load, "4", Outcome::done, "kick", "?", "", "kick"},
      {Act::removeSelected, "", Outcome::done, nullptr, "A|b|c|Kick", "", "kick"},
      {Act::load, "3", Outcome::done, "Kick", "?", "", "Kick"}}},

    {"hidden, temporary and non-regular files are no presets; an upper-case extension is one",
     {{".hidden.kvornexpreset"},
      {".ornex-0123abcd.tmp"},
      {"notes.txt", "text"},
      {"Folder.kvornexpreset", "folder"},
      {"Pipe.kvornexpreset", "fifo"},
      {"Link.kvornexpreset", "link"},
      {"Kick.kvornexpreset.bak"},
      {"Loud.KVORNEXPRESET"},
      {"Kick.kvornexpreset"}},
     {{Act::refresh, "", Outcome::done, nullptr, "Kick|Loud", "", "-"},
      {Act::load, "1", Outcome::done, "Loud", "Kick|Loud", "", "Loud"},
      {Act::save, "", Outcome::done, "Loud", "Kick|Loud", "", "Loud"},
      {Act::removeSelected, "", Outcome::done, nullptr, "Kick", "", "Loud"}}},

    {"Save As sanitises the name, cuts it to 80 characters and selects the new preset",
     {},
     {{Act::saveAs, "  My:Kick?.  ", Outcome::done, "My_Kick_", "My_Kick_", "", "-"},
      {Act::saveAs, ". . .", Outcome::invalidName, "My_Kick_", "My_Kick_", "ORNEX|Please enter a valid preset name.",
       "-"},
      {Act::saveAs, "", Outcome::invalidName, "My_Kick_", "My_Kick_", "ORNEX|Please enter a valid preset name.", "-"},
      {Act::saveAs, juce::String::repeatedString ("k", 100), Outcome::done, k80.toRawUTF8(), "?", "", "-"},
      {Act::saveAs, k79 + ". kick", Outcome::done, k79.toRawUTF8(), "?", "", "-"}}},

    {"Save As refuses a name a preset has, in any letter case",
     {{"Kick.kvornexpreset"}},
     {{Act::saveAs, "Kick", Outcome::nameTaken, nullptr, "Kick", takenMessage ("Kick"), "-"},
      {Act::saveAs, " kick ", Outcome::nameTaken, nullptr, "Kick", takenMessage ("kick"), "-"},
      {Act::load, "0", Outcome::done, "Kick", "Kick", "", "Kick"},
      {Act::saveAs, "Kick", Outcome::nameTaken, "Kick", "Kick", takenMessage ("Kick"), "Kick"},
      {Act::saveAs, "Kick 2", Outcome::done, "Kick 2", "Kick 2|Kick", "", "Kick"}}},

    {"stepping wraps around and starts from either end",
     {{"A.kvornexpreset"}, {"B.kvornexpreset"}, {"C.kvornexpreset"}},
     {{Act::next, "", Outcome::done, "A", "A|B|C", "", "A"},
      {Act::next, "", Outcome::done, "B", "A|B|C", "", "B"},
      {Act::next, "", Outcome::done, "C", "A|B|C", "", "C"},
      {Act::next, "", Outcome::done, "A", "A|B|C", "", "A"},
      {Act::previous, "", Outcome::done, "C", "A|B|C", "", "C"},
      {Act::clearSelection, "", Outcome::done, nullptr, "A|B|C", "", "C"},
      {Act::previous, "", Outcome::done, "C", "A|B|C", "", "C"},
      {Act::clearSelection, "", Outcome::done, nullptr, "A|B|C", "", "C"},
      {Act::next, "", Outcome::done, "A", "A|B|C", "", "A"}}},

    {"a single selected preset has nowhere to step to",
     {{"Solo.kvornexpreset"}},
     {{Act::next, "", Outcome::done, "Solo", "Solo", "", "Solo"},
      {Act::next, "", Outcome::unchanged, "Solo", "Solo", "", "Solo"},
      {Act::previous, "", Outcome::unchanged, "Solo", "Solo", "", "Solo"}}},

    {"an empty folder offers nothing to step to, select or delete",
     {},
     {{Act::refresh, "", Outcome::done, nullptr, "", "", "-"},
      {Act::next, "", Outcome::unchanged, nullptr, "", "", "-"},
      {Act::previous, "", Outcome::unchanged, nullptr, "", "", "-"},
      {Act::removeSelected, "", Outcome::unchanged, nullptr, "", "", "-"},
      {Act::save, "", Outcome::needsName, nullptr, "", "", "-"}}},

    {"a file that is no preset fails to load, changes nothing, and stepping passes it over",
     {{"A.kvornexpreset"}, {"Empty.kvornexpreset", "empty"}, {"Junk.kvornexpreset", "junk"}, {"Z.kvornexpreset"}},
     {{Act::load, "0", Outcome::done, "A", "A|Empty|Junk|Z", "", "A"},
      {Act::load, "1", Outcome::loadFailed, "A", "A|Empty|Junk|Z",
       "ORNEX|The preset could not be loaded.\n\n{folder}/Empty.kvornexpreset", "A"},
      {Act::load, "2", Outcome::loadFailed, "A", "A|Empty|Junk|Z",
       "ORNEX|The preset could not be loaded.\n\n{folder}/Junk.kvornexpreset", "A"},
      {Act::next, "", Outcome::done, "Z", "A|Empty|Junk|Z",
       "ORNEX|The preset could not be loaded.\n\n{folder}/Empty.kvornexpreset", "Z"},
      {Act::previous, "", Outcome::done, "A", "A|Empty|Junk|Z",
       "ORNEX|The preset could not be loaded.\n\n{folder}/Junk.kvornexpreset", "A"}}},

    {"deleting the current preset clears its name; deleting another keeps it",
     {{"A.kvornexpreset"}, {"B.kvornexpreset"}, {"C.kvornexpreset"}},
     {{Act::load, "0", Outcome::done, "A", "A|B|C", "", "A"},
      {Act::removeEntry, "1", Outcome::done, "A", "A|C", "", "A"},
      {Act::removeSelected, "", Outcome::done, nullptr, "C", "", "A"},
      {Act::save, "", Outcome::needsName, nullptr, "C", "", "A"}}},

    {"a file removed by another program is reported and leaves the list",
     {{"A.kvornexpreset"}, {"B.kvornexpreset"}},
     {{Act::load, "0", Outcome::done, "A", "A|B", "", "A"},
      {Act::deleteOutside, "B.kvornexpreset", Outcome::done, "A", "A|B", "", "A"},
      {Act::load, "1", Outcome::fileMissing, "A", "A", "ORNEX|The preset file no longer exists.", "A"},
      {Act::deleteOutside, "A.kvornexpreset", Outcome::done, "A", "A", "", "A"},
      {Act::removeSelected, "", Outcome::fileMissing, nullptr, "", "ORNEX|The preset file no longer exists.", "A"}}},

    {"names that try to leave the folder become names inside it",
     {},
     {{Act::saveAs, "../escape", Outcome::done, "_._escape", "?", "", "-"},
      {Act::saveAs, "~/evil", Outcome::done, "__evil", "?", "", "-"},
      {Act::saveAs, "~", Outcome::done, "_", "?", "", "-"},
      {Act::saveAs, "/etc/passwd", Outcome::done, "_etc_passwd", "?", "", "-"},
      {Act::saveAs, "a/../../b", Outcome::done, "a_.._.._b", "?", "", "-"},
      {Act::saveAs, ".hidden", Outcome::done, "_hidden", "?", "", "-"},
      {Act::saveAs, "CON", Outcome::done, "CON_", "?", "", "-"},
      {Act::saveAs, "..", Outcome::invalidName, "CON_", "?", "ORNEX|Please enter a valid preset name.", "-"}}},

    {"the selection follows the processor's preset name wherever it changes",
     {{"A.kvornexpreset"}, {"B.kvornexpreset"}},
     {{Act::load, "0", Outcome::done, "A", "A|B", "", "A"},
      {Act::hostRestore, "B", Outcome::done, "B", "A|B", "", "host"},
      {Act::hostRestore, "Elsewhere", Outcome::done, nullptr, "A|B", "", "host"},
      {Act::hostRestore, "a", Outcome::done, nullptr, "A|B", "", "host"},
      {Act::hostRestore, "A", Outcome::done, "A", "A|B", "", "host"},
      {Act::factoryPreset, "2", Outcome::done, nullptr, "A|B", "", "?"},
      {Act::save, "", Outcome::needsName, nullptr, "A|B", "", "?"},
      {Act::load, "1", Outcome::done, "B", "A|B", "", "B"},
      {Act::clearSelection, "", Outcome::done, nullptr, "A|B", "", "B"}}},

    {"entries of the same name (extensions in another case) are kept apart",
     {{"Kick.kvornexpreset"}, {"Kick.KVORNEXPRESET"}},
     {{Act::load, "1", Outcome::done, "#1", "Kick|Kick", "", "?"},
      {Act::previous, "", Outcome::done, "#0", "Kick|Kick", "", "?"},
      {Act::next, "", Outcome::done, "#1", "Kick|Kick", "", "?"},
      {Act::removeSelected, "", Outcome::done, nullptr, "Kick", "", "?"},
      {Act::load, "0", Outcome::done, "#0", "Kick", "", "?"}}},
};

// Returns an entry's bytes and fills in the stem of its file name. blob and link hold a state with
// cutoffFor(stem) under the name "stored <stem>", so a load is checked by its sound while the name
// comes from the file. junk and text hold bytes that are no preset, and empty, folder and fifo get
// an empty block.
juce::MemoryBlock contentFor (const FileSpec& spec, juce::String& stem)
{
    stem = presetStem (spec.fileName);
    const juce::String kind (spec.content);
    if (kind == "blob" || kind == "link")
        return presetBlob (cutoffFor (stem), "stored " + stem);
    if (kind == "junk")
        return juce::MemoryBlock ("0123456789", 10);
    if (kind == "text")
        return juce::MemoryBlock ("notes", 5);
    return {};
}

// Creates the folder first, then each entry with the kind its content string names. Any other
// content string gives a regular file.
void makeFiles (const juce::File& folder, const std::vector<FileSpec>& files)
{
    ASSERT_TRUE (folder.createDirectory());
    for (const auto& spec : files)
    {
        juce::String stem;
        const auto bytes = contentFor (spec, stem);
        const juce::String kind (spec.content);
        const auto entryKind = kind == "folder" ? EntryKind::directory
                               : kind == "fifo" ? EntryKind::fifo
                               : kind == "link" ? EntryKind::symlink
                                                : EntryKind::file;
        makeEntry (folder.getChildFile (spec.fileName), entryKind, bytes);
    }
}

// Runs one step. Store actions return the store's result. Refresh, clearSelection and changes made
// directly to the processor or the folder return done with no message. removeSelected with no
// selection returns a default-constructed KVPresetResult without calling remove.
KVPresetResult perform (const Step& step, KVUserPresetStore& store, KVQuorbelAudioProcessor& processor,
                        const juce::File& folder)
{
    const auto index = step.argument.getIntValue();
    switch (step.act)
    {
    case Act::refresh:
        store.refresh();
        return {Outcome::done, {}, true};
    case Act::load:
        return store.load (index);
    case Act::next:
        return store.step (+1);
    case Act::previous:
        return store.step (-1);
    case Act::save:
        return store.save();
    case Act::saveAs:
        return store.saveAs (step.argument);
    case Act::removeSelected:
    {
        const auto selected = store.getSelectedPreset();
        return selected.has_value() ? store.remove (*selected) : KVPresetResult{};
    }
    case Act::removeEntry:
        return store.remove (store.getPresets().at ((size_t)index));
    case Act::clearSelection:
        store.clearSelection();
        break;
    case Act::hostRestore:
    {
        // The blob carries cutoffFor("host") and the step's argument as its name, so both the
        // "host" sound and the selection that follows the name can be checked.
        const auto blob = presetBlob (cutoffFor ("host"), step.argument);
        processor.setStateInformation (blob.getData(), (int)blob.getSize());
        break;
    }
    case Act::factoryPreset:
        applyFactoryPreset (processor, index);
        break;
    case Act::deleteOutside:
        // Deletes the file behind the store's back without a refresh, so the list keeps the entry
        // until a later action finds it gone.
        EXPECT_TRUE (folder.getChildFile (step.argument).deleteFile());
        break;
    }
    return {Outcome::done, {}, false};
}

// Produces the same "title|text" form that Step::message uses, or "" for an empty message.
juce::String describe (const KVPresetMessage& message)
{
    return message.isEmpty() ? juce::String() : message.title + "|" + message.text;
}
} // namespace

// For every row this makes the files, a processor and a store, then runs the steps. After each
// step it checks outcome, message, list, selection, button states and sound. At the end it checks
// that nothing new appeared outside the preset folder.
TEST (PresetStore, EachActionHasTheOutcomeTheTableSays)
{
    for (const auto& row : storeCases)
    {
        SCOPED_TRACE (row.what);
        ScopedPresetHome home;
        const auto folder = home.presetFolder();
        makeFiles (folder, row.files);
        // Tree of the whole home, taken before the store exists, so anything the store creates
        // outside its folder will show.
        const auto treeBefore = treeOf (home.home());

        KVQuorbelAudioProcessor processor;
        // The cutoff before any preset is loaded, which is what "-" stands for.
        const auto startSound = processor.getSnapshot().getFilterCutoff();
        KVUserPresetStore store (processor);

        for (size_t i = 0; i < row.steps.size(); ++i)
        {
            const auto& step = row.steps[i];
            SCOPED_TRACE ("step " + std::to_string (i + 1) + " (" + step.argument.toStdString() + ")");
            const auto result = perform (step, store, processor, folder);

            EXPECT_EQ (result.outcome, step.outcome);
            // {folder} expands to the full folder path, because load failure messages end with the
            // file's full path.
            EXPECT_EQ (describe (result.message), step.message.replace ("{folder}", folder.getFullPathName()));

            const auto names = store.getNames().joinIntoString ("|");
            if (juce::String (step.names) != "?")
            {
                EXPECT_EQ (names, step.names);
            }

            const auto selected = store.getSelectedIndex();
            if (step.selected == nullptr)
            {
                // A null selected means nothing is selected, which the store reports as index -1.
                EXPECT_EQ (selected, -1) << "selected " << names.toStdString();
            }
            else if (step.selected[0] == '#')
            {
                // "#n" checks only the index, for rows whose entries share a display name, such as
                // two files shown as "Kick".
                EXPECT_EQ (selected, juce::String (step.selected + 1).getIntValue());
            }
            else
            {
                // A named selection must match both the listed preset and the processor's current
                // preset name.
                ASSERT_GE (selected, 0) << "nothing selected, expected " << step.selected;
                EXPECT_EQ (store.getPresets()[(size_t)selected].getName(), step.selected);
                EXPECT_EQ (processor.getCurrentPresetName(), step.selected);
            }
            // Delete is offered only with a selection. Stepping is offered whenever the list has
            // entries, even where, as with a single selected preset, a step changes nothing.
            EXPECT_EQ (store.canDelete(), selected >= 0);
            EXPECT_EQ (store.canStep(), !store.getPresets().empty());

            const juce::String sound (step.sound);
            // "-" expects the start cutoff, "?" skips the check, and any other value expects
            // cutoffFor of that name, such as "host" after a restored host state.
            if (sound == "-")
            {
                EXPECT_EQ (processor.getSnapshot().getFilterCutoff(), startSound);
            }
            else if (sound != "?")
            {
                EXPECT_EQ (processor.getSnapshot().getFilterCutoff(), cutoffFor (sound));
            }
        }

        // Whatever the names, nothing appeared outside the preset folder.
        const auto folderPath = folder.getRelativePathFrom (home.home());
        for (const auto& path : treeOf (home.home()))
        {
            // Anything outside the folder must have existed before. This is what the row of names
            // trying to leave the folder relies on.
            if (!path.startsWith (folderPath + "/"))
            {
                EXPECT_TRUE (treeBefore.contains (path)) << path;
            }
        }
    }
}

// Save As writes the processor's getStateInformation bytes unchanged, with the name stored inside
// them.
TEST (PresetStore, PresetFileHoldsExactlyTheStateBlobWithTheNameItWasSavedUnder)
{
    ScopedPresetHome home;
    KVQuorbelAudioProcessor processor;
    processor.setParameterById ("filter_cutoff", 1234.0f);
    KVUserPresetStore store (processor);

    ASSERT_EQ (store.saveAs ("Kick").outcome, Outcome::done);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (bytesOf (home.presetFolder().getChildFile ("Kick.kvornexpreset")), state);
    // The text starting fixedBytes bytes into the state reads "Kick", the name Save As was given.
    EXPECT_EQ (juce::String (static_cast<const char*> (state.getData()) + KVProcessorState::fixedBytes), "Kick");

    // Loading names the sound after the file, whatever name the blob carries.
    ASSERT_TRUE (home.presetFolder()
                     .getChildFile ("Kick.kvornexpreset")
                     .copyFileTo (home.presetFolder().getChildFile ("Copy.kvornexpreset")));
    // "Copy" sorts before "Kick", so index 0 is the copy. Its blob still names Kick, yet the
    // loaded preset is named Copy.
    store.refresh();
    ASSERT_EQ (store.load (0).outcome, Outcome::done);
    EXPECT_EQ (processor.getCurrentPresetName(), "Copy");
}

// For 20 seeds, random parameter values are saved, loaded into a second processor and saved again,
// and the two files must match byte for byte.
TEST (PresetStore, APresetLoadedAndSavedAgainKeepsEveryByte)
{
    ScopedPresetHome home;
    const auto file = home.presetFolder().getChildFile ("Kick.kvornexpreset");
    for (int seed = 1; seed <= 20; ++seed)
    {
        // Values where host automation leaves them, continuous skewed ranges included.
        KVQuorbelAudioProcessor source;
        juce::Random random (seed);
        for (auto* parameter : source.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        KVUserPresetStore sourceStore (source);
        // JUCE's deleteFile also returns true when there was no file, so this holds on the first
        // seed.
        ASSERT_TRUE (file.deleteFile());
        ASSERT_EQ (sourceStore.saveAs ("Kick").outcome, Outcome::done);
        const auto saved = bytesOf (file);

        KVQuorbelAudioProcessor copy;
        KVUserPresetStore copyStore (copy);
        // Kick is the only file, so index 0 is the one just saved.
        ASSERT_EQ (copyStore.load (0).outcome, Outcome::done);
        ASSERT_EQ (copyStore.save().outcome, Outcome::done);
        EXPECT_EQ (bytesOf (file), saved) << "seed " << seed;
    }
}

TEST (PresetStore, SaveWritesTheSelectedFileItselfAndNoOtherOfASimilarName)
{
    ScopedPresetHome home;
    // "a?b" would sanitise to "a_b", the other file's name, so saving must write the selected
    // file's own path.
    makeEntry (home.presetFolder().getChildFile ("a?b.kvornexpreset"), EntryKind::file, presetBlob (500.0f));
    makeEntry (home.presetFolder().getChildFile ("a_b.kvornexpreset"), EntryKind::file, presetBlob (600.0f));
    const auto otherBefore = bytesOf (home.presetFolder().getChildFile ("a_b.kvornexpreset"));

    KVQuorbelAudioProcessor processor;
    KVUserPresetStore store (processor);
    // '?' (0x3F) sorts before '_' (0x5F), so a?b is index 0.
    ASSERT_EQ (store.getNames().joinIntoString ("|"), "a?b|a_b");
    ASSERT_EQ (store.load (0).outcome, Outcome::done);
    processor.setParameterById ("filter_cutoff", 777.0f);

    ASSERT_EQ (store.save().outcome, Outcome::done);
    EXPECT_EQ (cutoffIn (bytesOf (home.presetFolder().getChildFile ("a?b.kvornexpreset"))), 777.0f);
    EXPECT_EQ (bytesOf (home.presetFolder().getChildFile ("a_b.kvornexpreset")), otherBefore);
    EXPECT_EQ (store.getNames().joinIntoString ("|"), "a?b|a_b");
}

// With nothing selected the offer is empty, and after loading Kick it is "Kick Copy". Saving under
// that name selects the new preset, so the next offer adds " Copy" again. "Kick Copy" lists first
// because file names are compared, and the space (0x20) sorts before the dot (0x2E) that follows
// "Kick".
TEST (PresetStore, SaveAsOffersTheSelectedNameWithCopy)
{
    ScopedPresetHome home;
    makeEntry (home.presetFolder().getChildFile ("Kick.kvornexpreset"), EntryKind::file, presetBlob (500.0f));
    KVQuorbelAudioProcessor processor;
    KVUserPresetStore store (processor);

    EXPECT_EQ (store.getSaveAsInitialText(), "");
    store.load (0);
    EXPECT_EQ (store.getSaveAsInitialText(), "Kick Copy");
    ASSERT_EQ (store.saveAs (store.getSaveAsInitialText()).outcome, Outcome::done);
    EXPECT_EQ (store.getNames().joinIntoString ("|"), "Kick Copy|Kick");
    EXPECT_EQ (store.getSaveAsInitialText(), "Kick Copy Copy");
}

// The store first lists Kick as a regular file, which is then swapped for a folder, FIFO or link
// holding another cutoff. The load must fail and return even for the FIFO, leaving the sound and
// name as they were.
TEST (PresetStore, ANameTakenOverByAFolderFifoOrLinkFailsToLoadWithoutBlocking)
{
    for (const auto kind : {EntryKind::directory, EntryKind::fifo, EntryKind::symlink})
    {
        ScopedPresetHome home;
        const auto file = home.presetFolder().getChildFile ("Kick.kvornexpreset");
        makeEntry (file, EntryKind::file, presetBlob (500.0f));
        KVQuorbelAudioProcessor processor;
        KVUserPresetStore store (processor);
        ASSERT_EQ (store.getNames().joinIntoString ("|"), "Kick");

        ASSERT_TRUE (file.deleteFile());
        makeEntry (file, kind, presetBlob (900.0f));
        const auto before = processor.getSnapshot().getFilterCutoff();

        const auto result = store.load (0);
        EXPECT_EQ (result.outcome, Outcome::loadFailed);
        EXPECT_EQ (result.message.text, "The preset could not be loaded.\n\n" + file.getFullPathName());
        EXPECT_EQ (processor.getSnapshot().getFilterCutoff(), before);
        EXPECT_EQ (processor.getCurrentPresetName(), "");

        // Nor does anything but a regular file get replaced or deleted under the name.
        processor.setCurrentPresetName ("Kick");
        EXPECT_EQ (store.save().outcome, Outcome::saveFailed);
        EXPECT_EQ (processor.getCurrentPresetName(), "Kick");
        EXPECT_EQ (store.remove (store.getPresets()[0]).outcome, Outcome::fileMissing);
        EXPECT_EQ (file.isDirectory(), kind == EntryKind::directory);
        EXPECT_EQ (file.isSymbolicLink(), kind == EntryKind::symlink);
    }
}

TEST (PresetStore, OversizedFileIsNotLoaded)
{
    ScopedPresetHome home;
    auto blob = presetBlob (500.0f, "Big");
    const auto file = home.presetFolder().getChildFile ("Big.kvornexpreset");
    // setSize with true zero-fills the added byte, making the file one byte over
    // KVUserPresetFile::maxBytes.
    blob.setSize (KVUserPresetFile::maxBytes + 1, true);
    makeEntry (file, EntryKind::file, blob);

    KVQuorbelAudioProcessor processor;
    KVUserPresetStore store (processor);
    EXPECT_EQ (store.load (0).outcome, Outcome::loadFailed);

    // Shrinking to exactly maxBytes keeps the blob followed by zero bytes, and that file must
    // load.
    blob.setSize (KVUserPresetFile::maxBytes);
    ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));
    EXPECT_EQ (store.load (0).outcome, Outcome::done) << "bytes after the name are ignored";
    EXPECT_EQ (processor.getSnapshot().getFilterCutoff(), 500.0f);
}

// Builds a preset that differs from the defaults in two parameters. It is loaded while a listener
// counts non-parameter notices and a recorder captures gestures.
TEST (PresetStore, LoadTellsTheHostOfEachChangedParameterAndOfTheOtherState)
{
    ScopedPresetHome home;
    KVQuorbelAudioProcessor source;
    source.setParameterById ("filter_cutoff", 900.0f);
    source.setParameterById ("vco1_wave", 2.0f);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    makeEntry (home.presetFolder().getChildFile ("Kick.kvornexpreset"), EntryKind::file, blob);

    // Counts only audioProcessorChanged calls flagged nonParameterStateChanged; the recorder
    // covers parameter values.
    struct ChangeListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            nonParameterChanges += details.nonParameterStateChanged ? 1 : 0;
        }
        int nonParameterChanges = 0;
    };

    KVQuorbelAudioProcessor processor;
    KVUserPresetStore store (processor);
    ChangeListener listener;
    processor.addListener (&listener);
    ParameterGestureRecorder recorder (processor);

    ASSERT_EQ (store.load (0).outcome, Outcome::done);
    processor.removeListener (&listener);

    using Kind = ParameterGestureRecorder::Kind;
    const auto cutoff = processor.parameterFor<KVParam::filterCutoff>()->getParameterIndex();
    const auto wave = processor.parameterFor<KVParam::vco1Wave>()->getParameterIndex();
    // The expected values are read back from the loaded processor, so the check concerns which
    // parameters change and in what order, not the normalised numbers.
    const std::vector<ParameterGestureRecorder::Event> expected{
        {Kind::begin, wave, 0.0f},
        {Kind::value, wave, processor.getParameters()[wave]->getValue()},
        {Kind::end, wave, 0.0f},
        {Kind::begin, cutoff, 0.0f},
        {Kind::value, cutoff, processor.getParameters()[cutoff]->getValue()},
        {Kind::end, cutoff, 0.0f},
    };
    EXPECT_EQ (recorder.events, expected) << "only the two changed parameters, each in a gesture of its own";
    // Exactly one non-parameter notice for the whole load.
    EXPECT_EQ (listener.nonParameterChanges, 1);

    // A failed load tells the host nothing.
    recorder.events.clear();
    // "x" is no valid state, so the load fails and the recorder must stay empty.
    ASSERT_TRUE (home.presetFolder().getChildFile ("Kick.kvornexpreset").replaceWithText ("x"));
    EXPECT_EQ (store.load (0).outcome, Outcome::loadFailed);
    EXPECT_TRUE (recorder.events.empty());
}

TEST (PresetStore, SaveKeepsThePermissionsAndTheOwnerOfTheFileItReplaces)
{
    ScopedPresetHome home;
    KVQuorbelAudioProcessor processor;
    KVUserPresetStore store (processor);
    ASSERT_EQ (store.saveAs ("Kick").outcome, Outcome::done);
    const auto file = home.presetFolder().getChildFile ("Kick.kvornexpreset");
    const auto* path = file.getFullPathName().toRawUTF8();
    // Giving a file to another owner needs root, so the owner checks run only with effective uid
    // 0.
    const bool canChangeOwner = ::geteuid() == 0;

    for (const mode_t mode : {0600, 0640, 0604})
    {
        SCOPED_TRACE (juce::String::formatted ("mode %o", (unsigned)mode).toStdString());
        ASSERT_EQ (::chmod (path, mode), 0);
        if (canChangeOwner)
        {
            ASSERT_EQ (::chown (path, 1234, 5678), 0);
        }
        // A distinct cutoff for each mode: 0600 is 384, giving 684, 0640 gives 716 and 0604 gives
        // 688. This lets each save's content be told apart.
        const auto cutoff = 300.0f + (float)mode;
        processor.setParameterById ("filter_cutoff", cutoff);

        ASSERT_EQ (store.save().outcome, Outcome::done);
        struct stat info;
        ASSERT_EQ (::stat (path, &info), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file type.
        EXPECT_EQ (info.st_mode & 07777, mode);
        if (canChangeOwner)
        {
            EXPECT_EQ (info.st_uid, 1234u);
            EXPECT_EQ (info.st_gid, 5678u);
        }
        EXPECT_EQ (cutoffIn (bytesOf (file)), cutoff);
    }
}

// Two hosts (here two threads with a processor each) saving the same new name at once, on
// file systems that publish a new file in each of the ways there are.
TEST (PresetStore, TwoSavesAsOfOneNewNameAtOnceLeaveOneWinnerWhole)
{
    using Without = ScopedFileSystemWithout;
    // 0 leaves every call available. The second value removes renameWithoutReplacing, and the
    // third removes hard links as well.
    for (const int missing :
         {0, (int)Without::renameWithoutReplacing, Without::renameWithoutReplacing | Without::hardLinks})
    {
        SCOPED_TRACE ("file system without calls " + std::to_string (missing));
        const Without fileSystem (missing);
        ScopedPresetHome home;
        KVQuorbelAudioProcessor processors[2];
        processors[0].setParameterById ("filter_cutoff", 500.0f);
        processors[1].setParameterById ("filter_cutoff", 900.0f);
        // One processor and one store per thread, both over the same preset folder.
        KVUserPresetStore first (processors[0]), second (processors[1]);
        KVUserPresetStore* stores[2]{&first, &second};

        constexpr int rounds = 40;
        juce::StringArray expectedFiles{".ornex_presets_migrated_v1"};
        for (int round = 0; round < rounds; ++round)
        {
            // A fresh name each round, so every race is over a name nothing stands under yet.
            const juce::String name ("Race " + juce::String (round));
            SCOPED_TRACE (name.toStdString());
            expectedFiles.add (name + ".kvornexpreset");

            std::atomic<int> ready{0};
            KVPresetResult results[2];
            const auto race = [&] (int who)
            {
                // Each thread announces itself and spins until both have done so, so the two
                // saveAs calls start as close together as possible.
                ready.fetch_add (1);
                while (ready.load() < 2)
                    std::this_thread::yield();
                results[who] = stores[who]->saveAs (name);
            };
            std::thread a (race, 0), b (race, 1);
            a.join();
            b.join();

            const int winners =
                (results[0].outcome == Outcome::done ? 1 : 0) + (results[1].outcome == Outcome::done ? 1 : 0);
            // Exactly one save wins. The loser must get nameTaken with the refusal text, and its
            // processor must not take the name.
            ASSERT_EQ (winners, 1);
            const int winner = results[0].outcome == Outcome::done ? 0 : 1;
            const auto& lost = results[1 - winner];
            EXPECT_EQ (lost.outcome, Outcome::nameTaken);
            EXPECT_EQ (describe (lost.message), takenMessage (name.toRawUTF8()));
            EXPECT_NE (processors[1 - winner].getCurrentPresetName(), name);

            juce::MemoryBlock winnersState;
            processors[winner].getStateInformation (winnersState);
            // The file holds the winner's state whole, with nothing of the loser's.
            EXPECT_EQ (bytesOf (home.presetFolder().getChildFile (name + ".kvornexpreset")), winnersState);
        }

        // Sorted case-sensitively before the comparison. The list holds the marker and the 40
        // names, so nothing else may remain.
        expectedFiles.sort (false);
        EXPECT_EQ (treeOf (home.presetFolder()), expectedFiles) << "no temporary file is left behind";
    }
}

TEST (PresetStore, StaleTemporaryFilesAndClaimsOfOursGoWhenTheFolderIsListed)
{
    struct Entry
    {
        const char* name;
        EntryKind kind;
        int ageSeconds;
        bool stays;
    };
    // Only regular files named like the first two entries or the fourth, and older than 10
    // seconds, are removed: 120 seconds and 61 minutes both go. A middle part such as "notours" or
    // "claim", another letter case, a trailing .bak, a missing leading dot or a non-regular entry
    // keeps the entry in place.
    const Entry entries[] = {
        {".ornex-0123abcd.tmp", EntryKind::file, 120, false},
        {".ornex-89ab.tmp", EntryKind::file, 61 * 60, false},
        {".ornex-f2e5.tmp", EntryKind::file, 10, true}, // a save under way
        {".ornex-5c0ffee.claim", EntryKind::file, 120, false},
        {".ornex-c1a1.claim", EntryKind::file, 10, true}, // a save publishing now
        {".ornex-claim.claim", EntryKind::file, 120, true},
        {".ornex-d1.tmp", EntryKind::directory, 120, true},
        {".ornex-a1.tmp", EntryKind::symlink, 120, true},
        {".ornex-b1.tmp", EntryKind::fifo, 120, true},
        {".ornex-notours.tmp", EntryKind::file, 120, true},
        {".ORNEX-C1.TMP", EntryKind::file, 120, true},
        {".ornex-c2.tmp.bak", EntryKind::file, 120, true},
        {"ornex-shown.tmp", EntryKind::file, 120, true},
        {".ornex_presets_migrated_v1", EntryKind::file, 120, true},
        {"Kick.kvornexpreset", EntryKind::file, 120, true},
    };

    ScopedPresetHome home;
    const auto folder = home.presetFolder();
    for (const auto& entry : entries)
    {
        // Every entry gets the same blob, yet only Kick lists as a preset.
        makeEntry (folder.getChildFile (entry.name), entry.kind, presetBlob (500.0f));
        // Backdates each entry by its age in seconds.
        makeOlder (folder.getChildFile (entry.name), entry.ageSeconds);
    }

    KVQuorbelAudioProcessor processor;
    KVUserPresetStore store (processor);
    // The store lists the folder when it is constructed, so the cleanup has already happened here.
    EXPECT_EQ (store.getNames().joinIntoString ("|"), "Kick");
    for (const auto& entry : entries)
        EXPECT_EQ (KVRegularFiles::kindOf (folder.getChildFile (entry.name)) != KVRegularFiles::Kind::nothing,
                   entry.stays)
            << entry.name;
}

namespace
{
// Expected message for a failed save, ending with the target's full path.
juce::String couldNotSaveMessage (const juce::File& file)
{
    return "ORNEX|The preset could not be saved.\n\n" + file.getFullPathName();
}
} // namespace

// "already exists" is said only of a name something stands under. A name that cannot be
// looked at, in a folder without search permission or behind a loop of links, is a save
// that failed.
TEST (PresetStore, SaveAsSaysAlreadyExistsOnlyWhenAnEntryHasTheName)
{
    enum class Setup
    {
        entry,      // the entry kind below stands under the name
        folderMode, // the preset folder gets the mode below
        folderLoop, // the preset folder is a link to itself
        parentLoop  // a folder on the way to it is a link to itself
    };
    struct Row
    {
        const char* what;
        Setup setup;
        EntryKind kind = EntryKind::file;
        // 0755 is the mode for rows that do not set one.
        mode_t mode = 0755;
    };
    const Row rows[] = {
        {"a preset file", Setup::entry, EntryKind::file},
        {"a folder", Setup::entry, EntryKind::directory},
        {"a FIFO", Setup::entry, EntryKind::fifo},
        {"a link", Setup::entry, EntryKind::symlink},
        {"a folder without search permission", Setup::folderMode, EntryKind::file, 0600},
        {"a folder without any permission", Setup::folderMode, EntryKind::file, 0},
        {"a folder that is a link to itself", Setup::folderLoop},
        {"a folder on the way that is a link to itself", Setup::parentLoop},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ScopedPresetHome home;
        auto folder = home.presetFolder();
        ASSERT_TRUE (folder.createDirectory());

        std::unique_ptr<ScopedFilePermissionsObeyed> obeyed;
        juce::String whyNot;
        switch (row.setup)
        {
        case Setup::entry:
            makeEntry (folder.getChildFile ("Kick.kvornexpreset"), row.kind, presetBlob (500.0f));
            break;
        case Setup::folderMode:
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), row.mode), 0);
            obeyed = ScopedFilePermissionsObeyed::enter (whyNot);
            if (obeyed == nullptr)
                GTEST_SKIP() << "cannot obey permissions: " << whyNot;
            break;
        case Setup::folderLoop:
            ASSERT_TRUE (folder.deleteRecursively());
            // Replaces the folder with a relative link named Presets that points at "Presets",
            // that is at itself, so resolving it loops.
            ASSERT_EQ (::symlink ("Presets", folder.getFullPathName().toRawUTF8()), 0);
            break;
        case Setup::parentLoop:
            ASSERT_TRUE (folder.getParentDirectory().deleteRecursively());
            // The same loop, made one level up on the preset folder's parent.
            ASSERT_EQ (::symlink ("ORNEX", folder.getParentDirectory().getFullPathName().toRawUTF8()), 0);
            break;
        }

        KVQuorbelAudioProcessor processor;
        KVUserPresetStore store (processor);
        const auto result = store.saveAs ("Kick");
        // Only a real entry under the name counts as "already exists". A name that cannot be
        // looked at makes a failed save that reports the target path.
        if (row.setup == Setup::entry)
        {
            EXPECT_EQ (result.outcome, Outcome::nameTaken);
            EXPECT_EQ (describe (result.message), takenMessage ("Kick"));
        }
        else
        {
            EXPECT_EQ (result.outcome, Outcome::saveFailed);
            EXPECT_EQ (describe (result.message), couldNotSaveMessage (folder.getChildFile ("Kick.kvornexpreset")));
        }
        // Neither outcome gives the processor the name.
        EXPECT_EQ (processor.getCurrentPresetName(), "");

        // Permission enforcement ends before the mode is restored for the next row.
        obeyed.reset();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }
}

namespace
{
// A name whose file bytes need not be UTF-8, with how the list box shows it.
struct ByteName
{
    const char* what;
    std::string bytes; // the preset's name, as its file name holds it before the extension
    std::string shown; // the name as the box shows it (UTF-8)
};

std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

const std::string replacement = "\xef\xbf\xbd"; // U+FFFD

// Enough overlong sequences make JUCE's own folder walk write past the end of its copy of
// the name: it sizes the copy by decoding.
const ByteName byteNames[] = {
    {"two stray bytes", "bad\xff\xfe", "bad" + replacement + replacement},
    {"a stray byte before the extension", "leg\xff", "leg" + replacement},
    {"a lead byte at the end", "end\xf0", "end" + replacement},
    {"a continuation byte first", "\x80lone", replacement + "lone"},
    {"a surrogate", "sur\xed\xa0\x80", "sur" + repeated (replacement, 3)},
    {"overlong sequences", "over" + repeated ("\xc1\xbf", 16), "over" + repeated (replacement, 32)},
    {"valid UTF-8",
     "K\xc3\xbc"
     "che",
     "K\xc3\xbc"
     "che"},
};

// Raw UTF-8 bytes of a juce::String, so names can be compared byte for byte with ByteName::bytes.
std::string bytesOfName (const juce::String& name)
{
    return name.toRawUTF8();
}
} // namespace

// A file name need not be UTF-8. Such a preset lists, loads, saves and deletes under the very
// bytes of its name (the stem is the name without its extension), and the box shows each
// stray byte as U+FFFD.
TEST (PresetStore, APresetWhoseFileNameIsNotUtf8KeepsItsOwnName)
{
    for (const auto& row : byteNames)
    {
        SCOPED_TRACE (row.what);
        ScopedPresetHome home;
        const auto folder = home.presetFolder();
        ASSERT_TRUE (folder.createDirectory());
        const auto fileName = row.bytes + ".kvornexpreset";
        const auto file = rawChild (folder, fileName);
        // Cutoff 432 tells this preset apart from Other's 500.
        writeRaw (file, presetBlob (432.0f, "stored"));
        writeRaw (rawChild (folder, "Other.kvornexpreset"), presetBlob (500.0f, "stored"));

        KVQuorbelAudioProcessor processor;
        KVUserPresetStore store (processor);
        ASSERT_EQ (store.getPresets().size(), 2u);
        // The two presets' order depends on the name bytes, so the index is found by matching
        // them.
        const int index = bytesOfName (store.getPresets()[0].getName()) == row.bytes ? 0 : 1;
        const auto& preset = store.getPresets()[(size_t)index];
        EXPECT_EQ (bytesOfName (preset.getName()), row.bytes);
        // The listed path is byte for byte the one written, so the name went through unchanged.
        EXPECT_EQ (bytesOfName (preset.getFile().getFullPathName()), bytesOfName (file.getFullPathName()));
        // The shown name replaces each stray byte with U+FFFD, while the preset's own name keeps
        // the bytes.
        EXPECT_EQ (bytesOfName (store.getNames()[index]), row.shown);

        const auto loaded = store.load (index);
        EXPECT_EQ (loaded.outcome, Outcome::done) << loaded.message.text;
        EXPECT_EQ (processor.getSnapshot().getFilterCutoff(), 432.0f);
        EXPECT_EQ (bytesOfName (processor.getCurrentPresetName()), row.bytes);
        EXPECT_EQ (store.getSelectedIndex(), index);

        processor.setParameterById ("filter_cutoff", 765.0f);
        EXPECT_EQ (store.save().outcome, Outcome::done);
        EXPECT_EQ (cutoffIn (bytesOf (file)), 765.0f);
        const std::vector<std::string> both{".ornex_presets_migrated_v1", "Other.kvornexpreset", fileName};
        auto sortedBoth = both;
        std::sort (sortedBoth.begin(), sortedBoth.end());
        // The save wrote the same file, and no second name appeared beside it.
        EXPECT_EQ (rawNamesIn (folder), sortedBoth) << "the same file was written, under no other name";

        const auto selected = store.getSelectedPreset();
        ASSERT_TRUE (selected.has_value());
        EXPECT_EQ (store.remove (*selected).outcome, Outcome::done);
        EXPECT_EQ (rawNamesIn (folder),
                   (std::vector<std::string>{".ornex_presets_migrated_v1", "Other.kvornexpreset"}));
        // Deleting the selected preset clears the processor's name.
        EXPECT_EQ (processor.getCurrentPresetName(), "");
        removeRaw (file); // JUCE's own folder walk would not survive some of these names
    }
}

// A file system with neither renameat2 (RENAME_NOREPLACE) nor link: a host that dies while it
// publishes a new preset leaves nothing that lists as a preset or holds the name for good,
// and the user's own empty preset files stay what they are.
TEST (PresetStore, AHostDyingWhileItPublishesANewPresetLeavesNoPresetBehind)
{
    const ScopedFileSystemWithout fileSystem (ScopedFileSystemWithout::renameWithoutReplacing |
                                              ScopedFileSystemWithout::hardLinks);
    ScopedPresetHome home;
    const auto folder = home.presetFolder();
    ASSERT_TRUE (folder.createDirectory());
    // Three empty user preset files, the last with mode 0. Each is backdated an hour so it counts
    // as old.
    const std::pair<const char*, mode_t> userFiles[] = {
        {"Empty.kvornexpreset", 0644}, {"Private.kvornexpreset", 0600}, {"Locked.kvornexpreset", 0}};
    for (const auto& [name, mode] : userFiles)
    {
        makeEntry (folder.getChildFile (name), EntryKind::file);
        ASSERT_EQ (::chmod (folder.getChildFile (name).getFullPathName().toRawUTF8(), mode), 0);
        makeOlder (folder.getChildFile (name), 3600);
    }

    // A child process runs Save As with a crash forced at the next rename. Only the child's exit
    // code is checked.
    const auto crashed = runInChildProcess (
        []
        {
            KVQuorbelAudioProcessor processor;
            KVUserPresetStore store (processor);
            crashAtNextRename();
            return describe (store.saveAs ("Crash").message);
        });
    ASSERT_TRUE (crashed.contains ("exit code " + juce::String (crashExitCode))) << crashed;

    KVQuorbelAudioProcessor processor;
    {
        KVUserPresetStore store (processor);
        // Right after the crash only the user's three files list, so nothing the crash left counts
        // as a preset.
        EXPECT_EQ (store.getNames().joinIntoString ("|"), "Empty|Locked|Private") << "right after the crash";
        const auto result = store.saveAs ("Crash");
        // Here only nameTaken is ruled out, because nothing may hold the name.
        EXPECT_NE (result.outcome, Outcome::nameTaken) << "nothing stands under the name";
    }

    // What the crash left is a minute old: it goes when the folder is listed.
    for (const auto& name : rawNamesIn (folder))
        makeOlder (rawChild (folder, name), 120);
    // A fresh store lists again after every entry was backdated 120 seconds, which clears the
    // remnants. Save As then succeeds, and the folder holds exactly the marker, the new preset and
    // the three user files.
    KVUserPresetStore store (processor);
    EXPECT_EQ (store.getNames().joinIntoString ("|"), "Empty|Locked|Private");
    EXPECT_EQ (store.saveAs ("Crash").outcome, Outcome::done);
    EXPECT_EQ (rawNamesIn (folder),
               (std::vector<std::string>{".ornex_presets_migrated_v1", "Crash.kvornexpreset", "Empty.kvornexpreset",
                                         "Locked.kvornexpreset", "Private.kvornexpreset"}));
    for (const auto& [name, mode] : userFiles)
    {
        struct stat info;
        ASSERT_EQ (::stat (folder.getChildFile (name).getFullPathName().toRawUTF8(), &info), 0);
        // The user's files are still empty and keep their modes, so no cleanup touched them.
        EXPECT_EQ (info.st_size, 0) << name;
        EXPECT_EQ (info.st_mode & 07777, mode) << name;
    }
}

// Nor is a preset that cannot be looked at one that "no longer exists": its delete failed.
TEST (PresetStore, DeletingAPresetThatCannotBeLookedAtFailsAndSaysSo)
{
    ScopedPresetHome home;
    const auto folder = home.presetFolder();
    makeEntry (folder.getChildFile ("Kick.kvornexpreset"), EntryKind::file, presetBlob (500.0f));
    KVQuorbelAudioProcessor processor;
    KVUserPresetStore store (processor);
    ASSERT_EQ (store.load (0).outcome, Outcome::done);

    // Mode 0600 takes away search permission on the folder, so Kick can no longer be looked at.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0600), 0);
    juce::String whyNot;
    auto obeyed = ScopedFilePermissionsObeyed::enter (whyNot);
    if (obeyed == nullptr)
        GTEST_SKIP() << "cannot obey permissions: " << whyNot;

    const auto result = store.remove (store.getPresets()[0]);
    // Enforcement ends and the mode comes back before the checks, so existsAsFile can see the file
    // again.
    obeyed.reset();
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);

    // The result is deleteFailed rather than fileMissing, the name stays, and the file is still
    // there.
    EXPECT_EQ (result.outcome, Outcome::deleteFailed);
    EXPECT_EQ (describe (result.message), "ORNEX|The preset could not be deleted.\n\n" +
                                              folder.getChildFile ("Kick.kvornexpreset").getFullPathName());
    EXPECT_EQ (processor.getCurrentPresetName(), "Kick");
    EXPECT_TRUE (folder.getChildFile ("Kick.kvornexpreset").existsAsFile());
}
