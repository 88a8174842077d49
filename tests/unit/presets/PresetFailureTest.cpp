// Saves, deletes and copies that fail for real: a file standing where the preset folder
// belongs, a full disk and a read-only one. As root, permissions cannot make a file
// unwritable, so the full and read-only disks are small mounts; where the machine allows
// no mounts those tests are skipped with the reason.

#include "PresetTestSupport.h"
#include "presets/KVUserPresetFolder.h"
#include "presets/KVUserPresetStore.h"

using namespace presets_test;
using Outcome = KVPresetResult::Outcome;

namespace
{
juce::String couldNotSave (const juce::File& file)
{
    return "The preset could not be saved.\n\n" + file.getFullPathName();
}

// Files a failed write could leave behind: the folder holds exactly the names given.
void expectFolderHolds (const juce::File& folder, juce::StringArray names)
{
    names.sort (false);
    EXPECT_EQ (treeOf (folder), names);
}
} // namespace

TEST (PresetFailures, AFileWherePresetsBelongMakesSavesFailAndIsLeftAlone)
{
    ScopedPresetHome home;
    const auto blocker = home.presetFolder();
    writeBytes (blocker, "not a folder");

    KVQuorbelAudioProcessor processor;
    processor.setCurrentPresetName ("Before");
    KVUserPresetStore store (processor);
    EXPECT_TRUE (store.getNames().isEmpty());

    const auto result = store.saveAs ("Kick");
    EXPECT_EQ (result.outcome, Outcome::saveFailed);
    EXPECT_EQ (result.message.title, "ORNEX");
    EXPECT_EQ (result.message.text, couldNotSave (blocker.getChildFile ("Kick.kvornexpreset")));
    EXPECT_EQ (processor.getCurrentPresetName(), "Before") << "a failed save restores the previous name";

    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
    expectFolderHolds (blocker.getParentDirectory(), {"Presets"});
    EXPECT_EQ (store.save().outcome, Outcome::needsName);
}

TEST (PresetFailures, OnAFullDiskASaveFailsAndTheOldPresetKeepsItsBytes)
{
    ScopedPresetHome home;
    juce::String whyNot;
    const auto disk = ScopedMount::tmpfs (home.presetFolder(), 64, whyNot);
    if (disk == nullptr)
        GTEST_SKIP() << "no tmpfs for a full disk: " << whyNot;

    KVQuorbelAudioProcessor processor;
    processor.setParameterById ("filter_cutoff", 500.0f);
    KVUserPresetStore store (processor);
    ASSERT_EQ (store.saveAs ("Kick").outcome, Outcome::done);
    const auto kick = home.presetFolder().getChildFile ("Kick.kvornexpreset");
    const auto oldBytes = bytesOf (kick);

    disk->fill();
    processor.setParameterById ("filter_cutoff", 900.0f);

    const auto overwrite = store.save();
    EXPECT_EQ (overwrite.outcome, Outcome::saveFailed);
    EXPECT_EQ (overwrite.message.text, couldNotSave (kick));
    EXPECT_EQ (bytesOf (kick), oldBytes);

    const auto saveAs = store.saveAs ("Snare");
    EXPECT_EQ (saveAs.outcome, Outcome::saveFailed);
    EXPECT_EQ (saveAs.message.text, couldNotSave (home.presetFolder().getChildFile ("Snare.kvornexpreset")));
    EXPECT_EQ (processor.getCurrentPresetName(), "Kick") << "the previous name is back";
    EXPECT_EQ (store.getSelectedIndex(), 0);

    expectFolderHolds (home.presetFolder(), {".ornex_presets_migrated_v1", "Kick.kvornexpreset", "filler"});

    // With room again, the same SAVE goes through.
    ASSERT_TRUE (disk->resize (1024));
    EXPECT_EQ (store.save().outcome, Outcome::done);
    EXPECT_EQ (cutoffIn (bytesOf (kick)), 900.0f);
}

TEST (PresetFailures, OnAReadOnlyDiskPresetsLoadButSavesAndDeletesFailAndSaySo)
{
    ScopedPresetHome home;
    const auto kick = home.presetFolder().getChildFile ("Kick.kvornexpreset");
    makeEntry (kick, EntryKind::file, presetBlob (500.0f));
    KVQuorbelAudioProcessor processor;
    KVUserPresetStore store (processor); // the marker is written before the disk turns read-only

    juce::String whyNot;
    const auto readOnly = ScopedMount::readOnlyBind (home.presetFolder(), whyNot);
    if (readOnly == nullptr)
        GTEST_SKIP() << "no read-only bind mount: " << whyNot;
    const auto oldBytes = bytesOf (kick);

    ASSERT_EQ (store.load (0).outcome, Outcome::done);
    EXPECT_EQ (processor.getSnapshot().getFilterCutoff(), 500.0f);

    processor.setParameterById ("filter_cutoff", 900.0f);
    EXPECT_EQ (store.save().outcome, Outcome::saveFailed);
    EXPECT_EQ (store.saveAs ("Snare").outcome, Outcome::saveFailed);
    EXPECT_EQ (processor.getCurrentPresetName(), "Kick");

    const auto removal = store.remove (store.getPresets()[0]);
    EXPECT_EQ (removal.outcome, Outcome::deleteFailed);
    EXPECT_EQ (removal.message.title, "ORNEX");
    EXPECT_EQ (removal.message.text, "The preset could not be deleted.\n\n" + kick.getFullPathName());
    EXPECT_EQ (processor.getCurrentPresetName(), "Kick");

    EXPECT_EQ (bytesOf (kick), oldBytes);
    expectFolderHolds (home.presetFolder(), {".ornex_presets_migrated_v1", "Kick.kvornexpreset"});
}

TEST (PresetFailures, ACopyThatFailsLeavesNoMarkerAndTheNextRunFinishesTheJob)
{
    ScopedPresetHome home;
    const auto legacy = home.documents().getChildFile ("Korveline/ZOKT/Presets");
    makeEntry (legacy.getChildFile ("Big.kvmoxpreset"), EntryKind::file, juce::MemoryBlock (40 * 1024, true));
    writeBytes (legacy.getChildFile ("Small.kvmoxpreset"), "small");

    juce::String whyNot;
    const auto disk = ScopedMount::tmpfs (home.presetFolder(), 16, whyNot);
    if (disk == nullptr)
        GTEST_SKIP() << "no tmpfs for a full disk: " << whyNot;

    getUserPresetFolder();
    expectFolderHolds (home.presetFolder(), {"Small.kvornexpreset"});

    ASSERT_TRUE (disk->resize (1024));
    getUserPresetFolder();
    expectFolderHolds (home.presetFolder(), {".ornex_presets_migrated_v1", "Big.kvornexpreset", "Small.kvornexpreset"});
    EXPECT_EQ (bytesOf (home.presetFolder().getChildFile ("Big.kvornexpreset")).getSize(), 40u * 1024u);
    EXPECT_EQ (home.presetFolder().getChildFile ("Small.kvornexpreset").loadFileAsString(), "small");
}
