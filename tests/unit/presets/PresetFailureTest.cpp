// Saves, deletes and copies that fail for real: a file standing where the preset folder
// belongs, a full disk, a read-only one and a file-size limit that cuts writes short. As
// root, permissions cannot make a file unwritable, so the full and read-only disks are
// small mounts; where the machine allows no mounts those tests are skipped with the reason.

#include "PresetTestSupport.h"
#include "presets/KVUserPresetFolder.h"
#include "presets/KVUserPresetStore.h"

#include <sys/stat.h>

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
    expectFolderHolds (home.presetFolder(),
                       {".ornex_presets_migrated_v1", KVUserPresetFolder::owedRecordFileName, "Small.kvornexpreset"});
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

namespace
{
// The presets in a folder by file name, and whether the migration's marker is there.
juce::StringArray presetFilesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& name : rawNamesIn (folder))
        if (juce::String (name).endsWith (".kvornexpreset"))
            names.add (name);
    return names;
}

bool hasMarker (const juce::File& folder)
{
    return folder.getChildFile (".ornex_presets_migrated_v1").existsAsFile();
}

// A session of the plug-in: a process of its own that looks up the preset folder the given
// number of times (each list rebuild does).
juce::String session (int lookUps, size_t maxFileBytes = 0)
{
    return runInChildProcess (
        [=]
        {
            if (maxFileBytes > 0 && !limitFileSize (maxFileBytes))
                return juce::String ("no file-size limit");
            for (int i = 0; i < lookUps; ++i)
                getUserPresetFolder();
            return juce::String ("ran");
        });
}
} // namespace

// A folder that took some copies and refused others is marked done at once, so a copy the
// user deletes stays deleted; what it refused is still owed and a later session copies it,
// once the user has mended the folder.
TEST (PresetFailures, ALegacyPresetTheFolderRefusedIsCopiedByALaterSession)
{
    for (const bool fullDisk : {false, true})
    {
        SCOPED_TRACE (fullDisk ? "a full disk" : "a file-size limit");
        ScopedPresetHome home;
        const auto folder = home.presetFolder();
        const auto legacy = home.documents().getChildFile ("Korveline/ZOKT/Presets");
        const auto bigBytes = juce::MemoryBlock (fullDisk ? 40 * 1024 : 2000, true);
        makeEntry (legacy.getChildFile ("Big.kvmoxpreset"), EntryKind::file, bigBytes);
        writeBytes (legacy.getChildFile ("Small.kvmoxpreset"), "small");

        juce::String whyNot;
        std::unique_ptr<ScopedMount> disk;
        if (fullDisk && (disk = ScopedMount::tmpfs (folder, 16, whyNot)) == nullptr)
            GTEST_SKIP() << "no tmpfs for a full disk: " << whyNot;

        // The first session copies the small preset and, the folder refusing the big one
        // at the first look and the retry alike, marks the migration done.
        ASSERT_EQ (session (2, fullDisk ? 0 : 1000), "ran");
        EXPECT_EQ (presetFilesIn (folder), juce::StringArray ({"Small.kvornexpreset"}));
        EXPECT_TRUE (hasMarker (folder));

        ASSERT_TRUE (folder.getChildFile ("Small.kvornexpreset").deleteFile());
        if (fullDisk)
        {
            ASSERT_TRUE (disk->resize (1024));
        }

        ASSERT_EQ (session (1), "ran");
        EXPECT_EQ (presetFilesIn (folder), juce::StringArray ({"Big.kvornexpreset"}))
            << "the owed copy is made whole, and the deleted one does not come back";
        EXPECT_EQ (bytesOf (folder.getChildFile ("Big.kvornexpreset")), bigBytes);

        ASSERT_TRUE (folder.getChildFile ("Big.kvornexpreset").deleteFile());
        ASSERT_EQ (session (3), "ran");
        expectFolderHolds (folder, {".ornex_presets_migrated_v1"});
        EXPECT_EQ (bytesOf (legacy.getChildFile ("Big.kvmoxpreset")), bigBytes) << "legacy files stay";
    }
}

// A session tries what is owed once, at its first look at the folder: a limit the user lifts
// later in that session is met by the next session, not by every list rebuild.
TEST (PresetFailures, ALaterSessionTriesAnOwedLegacyPresetOnce)
{
    ScopedPresetHome home;
    const auto folder = home.presetFolder();
    const auto legacy = home.documents().getChildFile ("Korveline/ZOKT/Presets");
    makeEntry (legacy.getChildFile ("Big.kvmoxpreset"), EntryKind::file, juce::MemoryBlock (2000, true));
    writeBytes (legacy.getChildFile ("Small.kvmoxpreset"), "small");

    ASSERT_EQ (session (2, 1000), "ran");
    ASSERT_EQ (presetFilesIn (folder), juce::StringArray ({"Small.kvornexpreset"}));

    const auto second = runInChildProcess (
        [&]
        {
            limitFileSize (1000);
            getUserPresetFolder();
            limitFileSize (0);
            for (int i = 0; i < 3; ++i)
                getUserPresetFolder();
            return presetFilesIn (folder).joinIntoString ("|");
        });
    EXPECT_EQ (second, "Small.kvornexpreset") << "one try in the session, refused";

    ASSERT_EQ (session (1), "ran");
    EXPECT_EQ (presetFilesIn (folder), juce::StringArray ({"Big.kvornexpreset", "Small.kvornexpreset"}));
}

// Who may write a preset file is the operating system's answer for the user the plug-in runs
// as. A file the user made read-only, or another user's file in a shared folder, is left as
// it is by SAVE, though the folder would let a rename replace it. Root may write any file,
// so as root SAVE replaces a read-only file (keeping it read-only), as root's editors do.
TEST (PresetFailures, SaveLeavesAPresetFileTheUserMayNotWrite)
{
    enum class Who
    {
        nobody,                 // a forked child switched to an unprivileged user
        rootObeyingPermissions, // root without the capabilities that override permissions
        root
    };
    struct Row
    {
        const char* what;
        Who who;
        bool ownedByNobody;
        mode_t mode;
        bool saved;
    };
    const Row rows[] = {
        {"the user's own read-only file", Who::nobody, true, 0444, false},
        {"the user's own writable file", Who::nobody, true, 0644, true},
        {"another user's file", Who::nobody, false, 0644, false},
        {"another user's file that anyone may write", Who::nobody, false, 0666, true},
        {"a read-only file for root obeying permissions", Who::rootObeyingPermissions, false, 0444, false},
        {"a read-only file for root", Who::root, false, 0444, true},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        juce::String whyNot;
        if (row.who == Who::nobody && !canBecomeNobody (whyNot))
            GTEST_SKIP() << "cannot run as another user: " << whyNot;

        ScopedPresetHome home;
        SavedKick kick (home);
        ASSERT_TRUE (kick.saved);
        const auto* path = kick.file.getFullPathName().toRawUTF8();
        const auto* folderPath = home.presetFolder().getFullPathName().toRawUTF8();
        if (row.who == Who::nobody)
        {
            ASSERT_EQ (::chown (folderPath, nobodyUser(), nobodyGroup()), 0);
        }
        const auto owner = row.ownedByNobody ? nobodyUser() : ::geteuid();
        ASSERT_EQ (::chown (path, owner, row.ownedByNobody ? nobodyGroup() : ::getegid()), 0);
        ASSERT_EQ (::chmod (path, row.mode), 0);

        juce::String outcome;
        if (row.who == Who::nobody)
        {
            outcome = runInChildProcess (
                [&]
                {
                    juce::String why;
                    return becomeNobody (why) ? describe (kick.store.save()) : why;
                });
        }
        else
        {
            const auto obeyed =
                row.who == Who::rootObeyingPermissions ? ScopedFilePermissionsObeyed::enter (whyNot) : nullptr;
            if (row.who == Who::rootObeyingPermissions && obeyed == nullptr)
                GTEST_SKIP() << "cannot obey permissions: " << whyNot;
            outcome = describe (kick.store.save());
        }

        struct stat info;
        ASSERT_EQ (::stat (path, &info), 0);
        EXPECT_EQ (info.st_mode & 07777, row.mode);
        if (row.saved)
        {
            EXPECT_EQ (outcome, juce::String ((int)Outcome::done) + " ");
            EXPECT_EQ (cutoffIn (bytesOf (kick.file)), 900.0f);
        }
        else
        {
            EXPECT_EQ (outcome, juce::String ((int)Outcome::saveFailed) + " " + couldNotSave (kick.file));
            EXPECT_EQ (bytesOf (kick.file), kick.oldBytes);
            EXPECT_EQ (info.st_uid, owner);
        }
        expectFolderHolds (home.presetFolder(), {".ornex_presets_migrated_v1", "Kick.kvornexpreset"});
    }
}
