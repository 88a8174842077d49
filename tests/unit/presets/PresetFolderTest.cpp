// The user preset folder and the one-time copy of older versions' presets into it.

#include "PresetTestSupport.h"
#include "presets/KVPresetNames.h"
#include "presets/KVUserPresetFolder.h"

#include <algorithm>
#include <sys/stat.h>

using namespace presets_test;

namespace
{
// Exact text that a finished migration leaves in the marker file. markerOf compares the whole file
// against it, so a file that differs by even one byte reads back as Marker::otherFile.
constexpr const char* markerBytes = "ORNEX legacy preset migration completed.\r\n";

// State of whatever stands under the marker's name. makeMarker sets it up before a run, and
// markerOf reads it back afterwards.
enum class Marker
{
    // Nothing stands under the marker's name.
    absent,
    file,     // the marker text exactly
    folder,   // a directory under the marker's name
    otherFile // a file under the marker's name written by someone else
};

// One entry to plant in a legacy folder before the run.
struct LegacyEntry
{
    int folder; // 0: Documents/Korveline/ZOKT, 1: .config/KORVELINE/ZOKT, 2: .config/KORVELINE/VASHTORIN
    const char* path;
    // The kind makeEntry creates. A symlink, FIFO or directory under a preset-like name must still
    // not be copied.
    EntryKind kind = EntryKind::file;
    // A negative size means the file holds its legacyText, so every copy can be traced back to its
    // folder. Zero or more gives that many zero bytes, which is how the rows probe the size limit.
    int size = -1; // bytes of filler instead of the entry's own text
};

// One table row. It gives the legacy folders' contents, the presets already in place and the
// marker before the run, then exactly which files and which marker state must be found afterwards.
struct MigrationCase
{
    // Label that SCOPED_TRACE shows when a row fails.
    const char* what;
    std::vector<LegacyEntry> legacy;
    std::vector<const char*> existingPresets; // each holding "existing"
    // Planted with makeMarker only after the preset folder exists, so both the file and the folder
    // variants have a parent to go into.
    Marker markerBefore;
    // The preset folder's files afterwards (the marker aside), each with the text it holds:
    // a legacy file holds "<folder>:<path>", a preset that was there "existing".
    std::vector<std::pair<const char*, const char*>> presetsAfter;
    // Compared through markerOf after the run. A marker that was otherFile or folder beforehand
    // must come out unchanged.
    Marker markerAfter;
};

// Maps a LegacyEntry::folder index onto a path under the scoped home. Only indices 0 to 2 have a
// path, so the tables use only those.
juce::File legacyFolder (const ScopedPresetHome& home, int index)
{
    const char* const paths[] = {"Docs/Korveline/ZOKT/Presets", ".config/KORVELINE/ZOKT/Presets",
                                 ".config/KORVELINE/VASHTORIN/Presets"};
    return home.home().getChildFile (paths[index]);
}

// Content that a legacy file carries. Folder 1 with path P gives "1:P", and presetsAfter then
// expects exactly that text inside the renamed copy.
juce::String legacyText (const LegacyEntry& entry)
{
    return juce::String (entry.folder) + ":" + entry.path;
}

// Plants the before-state, and Marker::absent writes nothing. A failed ASSERT inside this void
// helper returns from the helper only, not from the test.
void makeMarker (const juce::File& marker, Marker kind)
{
    if (kind == Marker::file)
        writeBytes (marker, markerBytes);
    else if (kind == Marker::otherFile)
        writeBytes (marker, "done");
    else if (kind == Marker::folder)
    {
        ASSERT_TRUE (marker.createDirectory());
    }
}

// The folder check comes first because a directory is neither absent nor a file. Only a regular
// file is read, and its contents are compared whole against markerBytes.
Marker markerOf (const juce::File& marker)
{
    if (marker.isDirectory())
        return Marker::folder;
    if (!marker.existsAsFile())
        return Marker::absent;
    return marker.loadFileAsString() == markerBytes ? Marker::file : Marker::otherFile;
}

// Each row is one scenario run in a fresh home. In "the first folder's copy of a name wins", Kick
// exists in all three legacy folders, and only one copy may remain, holding "0:" plus the path, so
// folder 0 beats folders 1 and 2. presetsAfter lists names in sorted order because the test
// compares them, in order, against the folder listing.
const MigrationCase migrationCases[] = {
    {"first run without legacy folders", {}, {}, Marker::absent, {}, Marker::file},
    {"each legacy folder copied under the new extension",
     {{0, "Kick.kvmoxpreset"}, {1, "Snare.kvmoxpreset"}, {2, "Hat.kvmoxpreset"}},
     {},
     Marker::absent,
     {{"Hat.kvornexpreset", "2:Hat.kvmoxpreset"},
      {"Kick.kvornexpreset", "0:Kick.kvmoxpreset"},
      {"Snare.kvornexpreset", "1:Snare.kvmoxpreset"}},
     Marker::file},
    {"the first folder's copy of a name wins",
     {{0, "Kick.kvmoxpreset"}, {1, "Kick.kvmoxpreset"}, {2, "Kick.kvmoxpreset"}},
     {},
     Marker::absent,
     {{"Kick.kvornexpreset", "0:Kick.kvmoxpreset"}},
     Marker::file},
    {"an existing preset is never overwritten",
     {{0, "Kick.kvmoxpreset"}, {0, "Tom.kvmoxpreset"}},
     {"Kick.kvornexpreset"},
     Marker::absent,
     {{"Kick.kvornexpreset", "existing"}, {"Tom.kvornexpreset", "0:Tom.kvmoxpreset"}},
     Marker::file},
    {"only the last extension is replaced, in any letter case",
     {{0, "Kick.old.kvmoxpreset"}, {1, "Loud.KVMOXPRESET"}},
     {},
     Marker::absent,
     {{"Kick.old.kvornexpreset", "0:Kick.old.kvmoxpreset"}, {"Loud.kvornexpreset", "1:Loud.KVMOXPRESET"}},
     Marker::file},
    {"subfolders and other files are not copied",
     {{0, "Deep/Sub.kvmoxpreset"}, {0, "Top.kvmoxpreset"}, {0, "Notes.txt"}, {0, "Kick.kvmoxpreset.bak"}},
     {},
     Marker::absent,
     {{"Top.kvornexpreset", "0:Top.kvmoxpreset"}},
     Marker::file},
    {"links, FIFOs, folders, hidden and oversized files are no presets and do not hold the marker back",
     {{0, "Link.kvmoxpreset", EntryKind::symlink},
      {0, "Pipe.kvmoxpreset", EntryKind::fifo},
      {0, "Folder.kvmoxpreset", EntryKind::directory},
      {0, ".Hidden.kvmoxpreset"},
      {0, "Huge.kvmoxpreset", EntryKind::file, 64 * 1024 + 1},
      {0, "Largest.kvmoxpreset", EntryKind::file, 64 * 1024},
      {0, "Empty.kvmoxpreset", EntryKind::file, 0}},
     {},
     Marker::absent,
     {{"Empty.kvornexpreset", ""}, {"Largest.kvornexpreset", "(64 KiB)"}},
     Marker::file},
    {"a marker file stops the migration", {{0, "Kick.kvmoxpreset"}}, {}, Marker::file, {}, Marker::file},
    {"any file under the marker's name counts and stays as it is",
     {{0, "Kick.kvmoxpreset"}},
     {},
     Marker::otherFile,
     {},
     Marker::otherFile},
    {"a folder under the marker's name is no marker: the migration runs and the folder stays",
     {{0, "Kick.kvmoxpreset"}},
     {},
     Marker::folder,
     {{"Kick.kvornexpreset", "0:Kick.kvmoxpreset"}},
     Marker::folder},
};
} // namespace

// Builds each row's legacy folders, existing presets and marker, then calls getUserPresetFolder
// once. It checks the exact file list and every copy's bytes, then the marker, then that a second
// call leaves the whole home untouched.
TEST (PresetFolder, LegacyPresetsAreCopiedOnceAsTheTableSays)
{
    for (const auto& row : migrationCases)
    {
        SCOPED_TRACE (row.what);
        // A fresh home per row keeps one row's marker and copies out of the next row.
        ScopedPresetHome home;
        const auto folder = home.presetFolder();
        // The marker lives inside the preset folder itself, so it is left out of the file
        // comparison below and checked on its own.
        const auto marker = folder.getChildFile (".ornex_presets_migrated_v1");

        for (const auto& entry : row.legacy)
        {
            juce::MemoryBlock bytes;
            // setSize with true zero-fills the block, so a sized entry is that many zero bytes; an
            // unsized entry holds its legacyText.
            if (entry.size >= 0)
                bytes.setSize ((size_t)entry.size, true);
            else
                bytes.append (legacyText (entry).toRawUTF8(), legacyText (entry).getNumBytesAsUTF8());
            // A path such as Deep/Sub puts the entry below the legacy folder, and such an entry
            // must then not be copied.
            makeEntry (legacyFolder (home, entry.folder).getChildFile (entry.path), entry.kind, bytes);
        }
        for (const auto* name : row.existingPresets)
            writeBytes (folder.getChildFile (name), "existing");
        // Made even for rows without existing presets, so the marker can be planted before the
        // call.
        folder.createDirectory();
        makeMarker (marker, row.markerBefore);

        // This call runs the migration as well as returning the folder, and it must answer with
        // the home's preset folder whatever the marker state.
        EXPECT_EQ (getUserPresetFolder(), folder);
        EXPECT_TRUE (folder.isDirectory());

        juce::StringArray expectedFiles, files;
        for (const auto& [name, text] : row.presetsAfter)
        {
            expectedFiles.add (name);
            const auto bytes = bytesOf (folder.getChildFile (name));
            // "(64 KiB)" means only the size is checked. Largest holds 64 × 1024 = 65536 zero
            // bytes, one fewer than Huge's 65537, and Huge must not appear at all.
            if (juce::String (text) == "(64 KiB)")
                EXPECT_EQ (bytes.getSize(), 64u * 1024u) << name;
            else
                EXPECT_EQ (bytes.toString(), text) << name;
        }
        // Every entry except the marker. Because expectedFiles follows presetsAfter's order, that
        // order has to match the listing's.
        for (const auto& file : treeOf (folder))
            if (file != marker.getFileName())
                files.add (file);
        EXPECT_EQ (files, expectedFiles) << "no temporary file is left behind either";
        EXPECT_EQ (markerOf (marker), row.markerAfter);
        if (row.markerAfter == Marker::file)
        {
            // strlen counts markerBytes without its terminator, so any extra leading bytes make
            // the size differ.
            EXPECT_EQ (bytesOf (marker).getSize(), std::strlen (markerBytes)) << "no byte-order mark";
        }

        // A second call finds everything in place and changes nothing.
        const auto before = treeOf (home.home());
        getUserPresetFolder();
        EXPECT_EQ (treeOf (home.home()), before);
    }
}

// The first call writes the marker even with no legacy folders at all. A legacy file added later
// is ignored while the marker exists. Deleting the marker lets the next call copy that file under
// the new extension with its text "late".
TEST (PresetFolder, MarkerStopsLaterMigrationsAndItsRemovalStartsOne)
{
    ScopedPresetHome home;
    const auto folder = getUserPresetFolder();
    ASSERT_TRUE (folder.getChildFile (".ornex_presets_migrated_v1").existsAsFile());

    writeBytes (legacyFolder (home, 1).getChildFile ("Late.kvmoxpreset"), "late");
    getUserPresetFolder();
    EXPECT_FALSE (folder.getChildFile ("Late.kvornexpreset").exists());

    ASSERT_TRUE (folder.getChildFile (".ornex_presets_migrated_v1").deleteFile());
    getUserPresetFolder();
    EXPECT_EQ (folder.getChildFile ("Late.kvornexpreset").loadFileAsString(), "late");
}

// A legacy file that cannot be read stays that way however often the migration runs:
// the run is marked done, so a copy the user deletes afterwards does not come back.
TEST (PresetFolder, AnUnreadableLegacyFileDoesNotBringBackADeletedCopy)
{
    ScopedPresetHome home;
    // Folder 0 gets a readable file, and folder 1 gets one that is about to lose every permission.
    writeBytes (legacyFolder (home, 0).getChildFile ("Kick.kvmoxpreset"), "kick");
    const auto locked = legacyFolder (home, 1).getChildFile ("Locked.kvmoxpreset");
    writeBytes (locked, "locked");
    // Mode 0 is enforced only under ScopedFilePermissionsObeyed. Where that cannot be entered, the
    // test is skipped with the reason it gives.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);

    juce::String whyNot;
    const auto obeyed = ScopedFilePermissionsObeyed::enter (whyNot);
    if (obeyed == nullptr)
        GTEST_SKIP() << "cannot make a file unreadable: " << whyNot;

    const auto folder = getUserPresetFolder();
    // The marker is written even though the locked file could not be copied, so the listing holds
    // exactly the marker and Kick's copy.
    EXPECT_EQ (treeOf (folder), juce::StringArray ({".ornex_presets_migrated_v1", "Kick.kvornexpreset"}));

    ASSERT_TRUE (folder.getChildFile ("Kick.kvornexpreset").deleteFile());
    // The marker stops all three calls, so the deleted copy does not come back, and the legacy
    // original keeps its text.
    for (int call = 0; call < 3; ++call)
        getUserPresetFolder();
    EXPECT_EQ (treeOf (folder), juce::StringArray ({".ornex_presets_migrated_v1"}));
    EXPECT_EQ (bytesOf (legacyFolder (home, 0).getChildFile ("Kick.kvmoxpreset")).toString(), "kick");
}

// A preset folder that refuses every copy is tried once more in the same session (the user
// may have mended it by then), never at every list rebuild; a later session tries again.
TEST (PresetFolder, AFolderThatRefusesTheCopiesIsRetriedOnceASession)
{
    // Runs once with the folder mended before the second call and once with it mended after.
    for (const bool mendedBeforeRetry : {true, false})
    {
        SCOPED_TRACE (mendedBeforeRetry ? "mended before the retry" : "mended after the retry");
        ScopedPresetHome home;
        writeBytes (legacyFolder (home, 0).getChildFile ("Kick.kvmoxpreset"), "kick");
        const auto folder = home.presetFolder();
        ASSERT_TRUE (folder.createDirectory());
        // Mode 0555 leaves the folder readable and searchable but not writable, so every copy into
        // it fails.
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

        juce::String whyNot;
        auto obeyed = ScopedFilePermissionsObeyed::enter (whyNot);
        if (obeyed == nullptr)
            GTEST_SKIP() << "cannot make a folder unwritable: " << whyNot;

        getUserPresetFolder();
        // A failed run leaves nothing behind, not even the marker, which is what allows a later
        // call to try again.
        EXPECT_TRUE (treeOf (folder).isEmpty());

        const auto mend = [&folder] { ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0); };
        if (mendedBeforeRetry)
            mend();
        // The retry. If the folder was mended, the retry copies Kick and writes the marker. If
        // not, the retry fails again, and the third call after mending must not try, so the folder
        // stays empty.
        getUserPresetFolder();
        if (!mendedBeforeRetry)
            mend();
        getUserPresetFolder();

        const auto expected = mendedBeforeRetry
                                  ? juce::StringArray ({".ornex_presets_migrated_v1", "Kick.kvornexpreset"})
                                  : juce::StringArray();
        EXPECT_EQ (treeOf (folder), expected);
    }
}

TEST (PresetFolder, FolderFollowsTheXdgDocumentsSettingOrFallsBackToDocuments)
{
    ScopedPresetHome home;
    // While the home's user-dirs.dirs is in place, the answer is home.presetFolder().
    EXPECT_EQ (getUserPresetFolder(), home.presetFolder());

    ASSERT_TRUE (home.applicationData().getChildFile ("user-dirs.dirs").deleteFile());
    const auto fallback = home.home().getChildFile ("Documents/Korveline/ORNEX/Presets");
    EXPECT_EQ (getUserPresetFolder(), fallback);
    // The fallback did not exist before this call, so the call has to create it together with its
    // parent folders.
    EXPECT_TRUE (fallback.isDirectory()) << "created with its parents";
}

// Each unusable HOME yields a default juce::File: empty, the root, a relative path, or a path that
// does not exist. The checks after the loop show that nothing was created at the root, in the
// working folder or at the missing home.
TEST (PresetFolder, WithoutADocumentsFolderNothingIsCreatedAnywhere)
{
    ScopedPresetHome home;
    const juce::File atRoot ("/Korveline");
    // Recorded first, so a folder that already existed does not fail the test.
    const bool existedBefore = atRoot.exists();
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    const bool workingFolderHadOne = workingFolder.getChildFile ("Korveline").exists();

    for (const char* badHome : {"", "/", "relative/home"})
    {
        home.setHomeText (badHome);
        EXPECT_EQ (getUserPresetFolder(), juce::File()) << "HOME '" << badHome << "'";
    }
    const auto missing = home.home().getChildFile ("no-such-home");
    home.setHomeText (missing.getFullPathName());
    EXPECT_EQ (getUserPresetFolder(), juce::File());

    EXPECT_FALSE (missing.exists());
    EXPECT_EQ (atRoot.exists(), existedBefore);
    EXPECT_EQ (workingFolder.getChildFile ("Korveline").exists(), workingFolderHadOne);
    // A relative path resolves against the working folder, so a relative HOME that got used would
    // leave a "relative" folder there.
    EXPECT_FALSE (workingFolder.getChildFile ("relative").exists());
}

// Each row pairs a path with the stem presetStem must give. "/a/.kvornexpreset" gives an empty
// stem because the last piece's only dot is its first character. "/a/b.c/Kick" keeps "Kick"
// because the dot sits in a folder piece, and "Kick." loses just the dot.
TEST (PresetNames, StemIsTheTextBeforeTheLastDotOfTheLastPathPiece)
{
    const std::pair<const char*, const char*> rows[] = {
        {"/a/b/Kick.kvornexpreset", "Kick"},
        {"Kick.old.kvmoxpreset", "Kick.old"},
        {"/a/b.c/Kick", "Kick"},
        {"/a/.kvornexpreset", ""},
        {"Kick.", "Kick"},
        {"Kick", "Kick"},
        {"", ""},
    };
    for (const auto& [path, stem] : rows)
        EXPECT_EQ (presetStem (path), stem) << path;
}

TEST (PresetNames, SanitisedNamesCanBeFilesDirectlyInTheFolderOnEveryPlatform)
{
    const juce::String hundred = juce::String::repeatedString ("k", 100);
    const juce::String euro = juce::String::charToString (0x20ac);  // 3 bytes in UTF-8
    const juce::String clef = juce::String::charToString (0x1d11e); // 4 bytes in UTF-8
    // A superscript digit, used to check that "COM" followed by it is treated like COM1.
    const juce::String superscriptOne = juce::String::charToString (0xb9);

    // "CON" plus 77 spaces plus "x" is 81 characters. Cut to 80 it ends in spaces, trimming leaves
    // the reserved "CON", and "_" is appended. "CON." plus 76 k is 80 characters, so adding "_"
    // makes 81 and one k goes. 90 euro signs stop at the 80-character limit, which is 240 bytes.
    // 90 clefs stop at 60, because a 61st would make 244 bytes. 60 clefs plus "x" is 241 bytes and
    // stays whole, while "xy" is cut back to 241.
    const std::pair<juce::String, juce::String> rows[] = {
        {"  My:Kick?.  ", "My_Kick_"},
        {"Kick", "Kick"},
        {"a<b>c:d\"e/f\\g|h?i*j", "a_b_c_d_e_f_g_h_i_j"},
        {". . .", ""},
        {"", ""},
        {"   ", ""},
        {"..", ""},
        {".hidden", "_hidden"},
        {"~", "_"},
        {"~/evil", "__evil"},
        {"../escape", "_._escape"},
        {"/etc/passwd", "_etc_passwd"},
        {"tab\there", "tab_here"},
        {"bell" + juce::String::charToString (7) + "x", "bell_x"},
        {"c1" + juce::String::charToString (0x85) + "x", "c1_x"},
        {"del" + juce::String::charToString (0x7f), "del_"},
        {"CON", "CON_"},
        {"con.kick", "con_.kick"},
        {"Nul", "Nul_"},
        {"COM1", "COM1_"},
        {"LPT9.x", "LPT9_.x"},
        {"COM" + superscriptOne, "COM" + superscriptOne + "_"},
        {"COM10", "COM10"},
        {"CONSOLE", "CONSOLE"},
        {"Kick CON", "Kick CON"},
        {"CON" + juce::String::repeatedString (" ", 77) + "x", "CON_"},
        {"aux" + juce::String::repeatedString (".", 78) + "x", "aux_"},
        {"CON." + juce::String::repeatedString ("k", 76), "CON_." + juce::String::repeatedString ("k", 75)},
        {hundred, hundred.substring (0, 80)},
        {juce::String::repeatedString ("k", 79) + ". kick", juce::String::repeatedString ("k", 79)},
        {juce::String::repeatedString (euro, 90), juce::String::repeatedString (euro, 80)},
        {juce::String::repeatedString (clef, 90), juce::String::repeatedString (clef, 60)},
        {juce::String::repeatedString ("k", 59) + clef + clef, juce::String::repeatedString ("k", 59) + clef + clef},
        {juce::String::repeatedString (clef, 60) + "x", juce::String::repeatedString (clef, 60) + "x"},
        {juce::String::repeatedString (clef, 60) + "xy", juce::String::repeatedString (clef, 60) + "x"},
    };
    for (const auto& [typed, expected] : rows)
    {
        const auto clean = sanitisePresetName (typed);
        EXPECT_EQ (clean, expected) << "typed: " << typed;
        // Both limits must hold for every row, whether or not its expected text came from cutting.
        EXPECT_LE (clean.length(), maxPresetNameCharacters);
        EXPECT_LE ((int)clean.getNumBytesAsUTF8(), maxPresetNameBytes);
        // Sanitising must be idempotent: feeding the result back in changes nothing.
        EXPECT_EQ (sanitisePresetName (clean), clean) << "a clean name stays as it is";
    }
}

// A legacy file name need not be UTF-8: its copy is named with the very bytes before its
// extension, and the extension alone is replaced.
TEST (PresetFolder, LegacyFilesWhoseNamesAreNotUtf8AreCopiedUnderTheirOwnNames)
{
    std::string overlong = "over";
    for (int i = 0; i < 16; ++i)
        overlong += "\xc1\xbf"; // enough to make JUCE's own folder walk write past its copy
    const std::string stems[] = {"leg\xff", "bad\xff\xfe", "end\xf0", "\x80lone", "two.dots\xff.x", overlong};
    ScopedPresetHome home;
    const auto legacy = legacyFolder (home, 0);
    ASSERT_TRUE (legacy.createDirectory());
    std::vector<std::string> expected{".ornex_presets_migrated_v1"};
    for (const auto& stem : stems)
    {
        // Each file's contents are its own stem bytes, so every copy's bytes show which source
        // file it came from.
        writeRaw (rawChild (legacy, stem + ".kvmoxpreset"), juce::MemoryBlock (stem.data(), stem.size()));
        expected.push_back (stem + ".kvornexpreset");
    }
    // Sorted because the comparison with rawNamesIn is order-sensitive.
    std::sort (expected.begin(), expected.end());

    const auto folder = getUserPresetFolder();
    // Names are compared as raw bytes, and the marker is the only other entry allowed.
    EXPECT_EQ (rawNamesIn (folder), expected);
    for (const auto& stem : stems)
        EXPECT_EQ (bytesOf (rawChild (folder, stem + ".kvornexpreset")), juce::MemoryBlock (stem.data(), stem.size()));

    // JUCE's own folder walk would not survive some of these names.
    for (const auto& stem : stems)
    {
        removeRaw (rawChild (legacy, stem + ".kvmoxpreset"));
        removeRaw (rawChild (folder, stem + ".kvornexpreset"));
    }
}

namespace
{
using Owed = KVUserPresetFolder::OwedLegacyPreset;

// How the record file is planted in each case.
enum class RecordKind
{
    asWritten,
    oneByteChanged,
    cutShort,
    link, // to a record as written, elsewhere
    fifo,
    folder
};

// One way of planting the record, with what must follow from the single copyable entry and from
// the record itself.
struct RecordCase
{
    const char* what;
    RecordKind kind;
    bool copies;      // the one plain entry's legacy file is copied
    bool recordStays; // else nothing is left under the record's name
};
} // namespace

// The record of what is owed is data, never a path. Whatever it says, only a plain legacy
// file directly in a legacy folder is copied, only into the preset folder and under a name not
// taken; a damaged record owes nothing and goes; anything but a regular file under its name is
// never read and stays.
TEST (PresetFolder, ARecordOfOwedPresetsReachesOnlyLegacyFilesAndThePresetFolder)
{
    const std::string owedName = "Owed\xff.kvmoxpreset"; // the record keeps a name's bytes
    // The entries cover paths leaving the legacy folder, unknown folder indices and non-plain or
    // hidden entries. They also cover empty and dot names, a name already taken, a file that is
    // gone and a 300-character name. The owed name appears under several indices and twice under
    // index 1, yet at most one copy of it may result.
    const std::vector<Owed> entries = {
        {1, "../Outside.kvmoxpreset"},
        {1, "../../../../Outside.kvmoxpreset"},
        {1, "/etc/passwd.kvmoxpreset"},
        {0, bytesName (owedName)},
        {4, bytesName (owedName)},
        {999999999, bytesName (owedName)},
        {1, "Deep/Sub.kvmoxpreset"},
        {1, "Link.kvmoxpreset"},
        {1, "Pipe.kvmoxpreset"},
        {1, "Folder.kvmoxpreset"},
        {1, ".Hidden.kvmoxpreset"},
        {1, ".kvmoxpreset"},
        {1, "Notes.txt"},
        {1, ""},
        {1, "."},
        {1, ".."},
        {1, "Taken.kvmoxpreset"},
        {1, "Gone.kvmoxpreset"},
        {1, juce::String::repeatedString ("k", 300) + ".kvmoxpreset"},
        {1, bytesName (owedName)},
        {1, bytesName (owedName)},
    };
    // The encoded record must decode back to the very same list before any case damages it.
    const auto record = KVUserPresetFolder::encodeOwedRecord (entries);
    ASSERT_EQ (KVUserPresetFolder::decodeOwedRecord (record), entries);

    const RecordCase cases[] = {
        {"a record as written", RecordKind::asWritten, true, false},
        {"a byte of a name changed", RecordKind::oneByteChanged, false, false},
        {"a record cut short", RecordKind::cutShort, false, false},
        {"a link to a record", RecordKind::link, false, true},
        {"a FIFO", RecordKind::fifo, false, true},
        {"a folder", RecordKind::folder, false, true},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.what);
        ScopedPresetHome home;
        const auto legacy = legacyFolder (home, 0);
        // Decoy files at the home and one level above the legacy folder, which is where the "../"
        // entries point.
        writeBytes (home.home().getChildFile ("Outside.kvmoxpreset"), "outside");
        writeBytes (legacy.getParentDirectory().getChildFile ("Outside.kvmoxpreset"), "outside");
        writeBytes (legacy.getChildFile ("Deep/Sub.kvmoxpreset"), "deep");
        makeEntry (legacy.getChildFile ("Link.kvmoxpreset"), EntryKind::symlink, juce::MemoryBlock ("link", 4));
        makeEntry (legacy.getChildFile ("Pipe.kvmoxpreset"), EntryKind::fifo);
        makeEntry (legacy.getChildFile ("Folder.kvmoxpreset"), EntryKind::directory);
        writeBytes (legacy.getChildFile (".Hidden.kvmoxpreset"), "hidden");
        writeBytes (legacy.getChildFile (".kvmoxpreset"), "nameless");
        writeBytes (legacy.getChildFile ("Notes.txt"), "notes");
        writeBytes (legacy.getChildFile ("Taken.kvmoxpreset"), "legacy");
        writeRaw (rawChild (legacy, owedName), juce::MemoryBlock ("owed", 4));

        // The migration ran in an earlier session, and the record is all that is left of it.
        const auto folder = home.presetFolder();
        // With the marker in place no migration runs, so only the record could cause a copy.
        writeBytes (folder.getChildFile (".ornex_presets_migrated_v1"), "ORNEX legacy preset migration completed.\r\n");
        // A preset already under this name, which the legacy Taken file must not overwrite.
        writeBytes (folder.getChildFile ("Taken.kvornexpreset"), "existing");
        const auto recordFile = folder.getChildFile (KVUserPresetFolder::owedRecordFileName);
        auto bytes = record;
        switch (row.kind)
        {
        case RecordKind::asWritten:
            break;
        case RecordKind::oneByteChanged:
            // Finds the first "Taken" in the encoded bytes and turns its T into a B. By the table,
            // the changed record owes nothing and is removed.
            static_cast<char*> (
                bytes.getData())[std::string (static_cast<const char*> (bytes.getData()), bytes.getSize())
                                     .find ("Taken")] = 'B';
            break;
        case RecordKind::cutShort:
            // Drops the record's last 10 bytes.
            bytes.setSize (bytes.getSize() - 10);
            break;
        case RecordKind::link:
        {
            // A valid copy of the record kept elsewhere. The link to it must be neither followed
            // nor removed.
            const auto elsewhere = home.home().getChildFile ("record");
            writeRaw (elsewhere, record);
            ASSERT_TRUE (elsewhere.createSymbolicLink (recordFile, true));
            break;
        }
        case RecordKind::fifo:
            makeEntry (recordFile, EntryKind::fifo);
            break;
        case RecordKind::folder:
            makeEntry (recordFile, EntryKind::directory);
            break;
        }
        // Only the three regular-file cases write bytes here; the link, FIFO and folder cases have
        // already placed their entry.
        if (row.kind == RecordKind::asWritten || row.kind == RecordKind::oneByteChanged ||
            row.kind == RecordKind::cutShort)
            writeRaw (recordFile, bytes);

        // Lists every path in the home outside the preset folder, so the run can be shown to
        // change nothing there.
        const auto outside = [&home, &folder]
        {
            juce::StringArray paths;
            for (const auto& path : treeOf (home.home()))
                if (!path.startsWith (folder.getRelativePathFrom (home.home()) + "/"))
                    paths.add (path);
            return paths;
        };
        const auto outsideBefore = outside();
        getUserPresetFolder();

        // The marker and the existing Taken preset must remain in every case.
        std::vector<std::string> expected{".ornex_presets_migrated_v1", "Taken.kvornexpreset"};
        if (row.copies)
            expected.push_back ("Owed\xff.kvornexpreset");
        if (row.recordStays)
            expected.push_back (KVUserPresetFolder::owedRecordFileName);
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (rawNamesIn (folder), expected);
        if (row.copies)
        {
            EXPECT_EQ (bytesOf (rawChild (folder, "Owed\xff.kvornexpreset")).toString(), "owed");
        }
        EXPECT_EQ (bytesOf (folder.getChildFile ("Taken.kvornexpreset")).toString(), "existing");

        EXPECT_EQ (outside(), outsideBefore) << "nothing changed anywhere else";
        EXPECT_EQ (home.home().getChildFile ("Outside.kvmoxpreset").loadFileAsString(), "outside");
        EXPECT_EQ (legacy.getChildFile ("Taken.kvmoxpreset").loadFileAsString(), "legacy");

        // Names that are not UTF-8 are removed with raw calls, as in the earlier test.
        removeRaw (rawChild (legacy, owedName));
        removeRaw (rawChild (folder, "Owed\xff.kvornexpreset"));
    }
}
