// Saves, deletes and copies that fail for real: a file standing where the preset folder
// belongs, a full disk, a read-only one and a file-size limit that cuts writes short. As
// root, permissions cannot make a file unwritable, so the full and read-only disks are
// small mounts; where the machine allows no mounts those tests are skipped with the reason.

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

// A store whose folder holds the preset Kick, saved with the filter cutoff at 500; the
// sound then changes to 900, so a SAVE would write other bytes.
struct SavedKick
{
    explicit SavedKick (const ScopedPresetHome& home)
        : file (home.presetFolder().getChildFile ("Kick.kvornexpreset"))
    {
        processor.setParameterById ("filter_cutoff", 500.0f);
        saved = store.saveAs ("Kick").outcome == Outcome::done;
        oldBytes = bytesOf (file);
        processor.setParameterById ("filter_cutoff", 900.0f);
    }

    KVQuorbelAudioProcessor processor;
    KVUserPresetStore store{processor};
    juce::File file;
    juce::MemoryBlock oldBytes;
    bool saved = false;
};

juce::String describe (const KVPresetResult& result)
{
    return juce::String ((int)result.outcome) + " " + result.message.text;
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

    SavedKick kick (home);
    ASSERT_TRUE (kick.saved);
    disk->fill();

    const auto overwrite = kick.store.save();
    EXPECT_EQ (overwrite.outcome, Outcome::saveFailed);
    EXPECT_EQ (overwrite.message.text, couldNotSave (kick.file));
    EXPECT_EQ (bytesOf (kick.file), kick.oldBytes);

    const auto saveAs = kick.store.saveAs ("Snare");
    EXPECT_EQ (saveAs.outcome, Outcome::saveFailed);
    EXPECT_EQ (saveAs.message.text, couldNotSave (home.presetFolder().getChildFile ("Snare.kvornexpreset")));
    EXPECT_EQ (kick.processor.getCurrentPresetName(), "Kick") << "the previous name is back";
    EXPECT_EQ (kick.store.getSelectedIndex(), 0);

    expectFolderHolds (home.presetFolder(), {".ornex_presets_migrated_v1", "Kick.kvornexpreset", "filler"});

    // With room again, the same SAVE goes through.
    ASSERT_TRUE (disk->resize (1024));
    EXPECT_EQ (kick.store.save().outcome, Outcome::done);
    EXPECT_EQ (cutoffIn (bytesOf (kick.file)), 900.0f);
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

// What was copied is marked done at once, so a copy the user deletes stays deleted; the copy
// that did not fit is tried once more, and only it.
TEST (PresetFailures, ACopyThatDidNotFitIsRetriedOnceAndADeletedCopyStaysDeleted)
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
    expectFolderHolds (home.presetFolder(), {".ornex_presets_migrated_v1", "Small.kvornexpreset"});
    EXPECT_EQ (home.presetFolder().getChildFile ("Small.kvornexpreset").loadFileAsString(), "small");

    ASSERT_TRUE (home.presetFolder().getChildFile ("Small.kvornexpreset").deleteFile());
    ASSERT_TRUE (disk->resize (1024));
    getUserPresetFolder();
    expectFolderHolds (home.presetFolder(), {".ornex_presets_migrated_v1", "Big.kvornexpreset"});
    EXPECT_EQ (bytesOf (home.presetFolder().getChildFile ("Big.kvornexpreset")).getSize(), 40u * 1024u);

    getUserPresetFolder();
    expectFolderHolds (home.presetFolder(), {".ornex_presets_migrated_v1", "Big.kvornexpreset"});
}

// A quota or a network folder: writes beyond the limit are cut short and then fail.
TEST (PresetFailures, UnderAFileSizeLimitNoSaveIsCutShort)
{
    ScopedPresetHome home;
    SavedKick kick (home);
    ASSERT_TRUE (kick.saved);

    const auto answer = runUnderFileSizeLimit (kick.oldBytes.getSize() / 2,
                                               [&]
                                               {
                                                   const auto save = kick.store.save();
                                                   const auto saveAs = kick.store.saveAs ("New");
                                                   return describe (save) + "\n" + describe (saveAs) + "\n" +
                                                          kick.processor.getCurrentPresetName();
                                               });

    const auto failed = juce::String ((int)Outcome::saveFailed) + " ";
    EXPECT_EQ (answer, failed + couldNotSave (kick.file) + "\n" + failed +
                           couldNotSave (home.presetFolder().getChildFile ("New.kvornexpreset")) + "\nKick");
    EXPECT_EQ (bytesOf (kick.file), kick.oldBytes);
    expectFolderHolds (home.presetFolder(), {".ornex_presets_migrated_v1", "Kick.kvornexpreset"});
}

TEST (PresetFailures, UnderAFileSizeLimitALegacyCopyIsNeitherCutShortNorMarkedDone)
{
    ScopedPresetHome home;
    const auto legacy = home.documents().getChildFile ("Korveline/ZOKT/Presets/Kick.kvmoxpreset");
    const auto blob = presetBlob (500.0f, "Kick");
    makeEntry (legacy, EntryKind::file, blob);

    const auto answer =
        runUnderFileSizeLimit (blob.getSize() / 2, [] { return getUserPresetFolder().getFullPathName(); });
    EXPECT_EQ (answer, home.presetFolder().getFullPathName());
    expectFolderHolds (home.presetFolder(), {});

    // This process has not run the migration yet: without the limit it copies the file whole.
    getUserPresetFolder();
    expectFolderHolds (home.presetFolder(), {".ornex_presets_migrated_v1", "Kick.kvornexpreset"});
    EXPECT_EQ (bytesOf (home.presetFolder().getChildFile ("Kick.kvornexpreset")), blob);
    EXPECT_EQ (bytesOf (legacy), blob);
}
