/*
 * Checks where the editor width is saved and how it is read back, under a temporary HOME so that
 * the settings folder starts out absent. The fixture's store writes raw text into the settings
 * file, so reads can be probed with malformed and out-of-range content. Reads give a width between
 * 880 and 3520, or 968 when no width attribute can be found. Saves are checked for the exact XML
 * written, for leaving only that file in the folder, and for touching nothing when the folder, the
 * file or HOME is unusable. The shell-folder lookups for documents and application data are
 * checked here as well.
 */
#include "support/ControlTestSupport.h"
#include "editor/KVUiSettings.h"
#include "platform/KVShellFolders.h"

using namespace controls_test;

namespace
{
// The expected paths are built by hand under the temporary home, so that KVUiSettings' own choice
// of path is compared against an independent expectation.
class UiSettings : public testing::Test
{
protected:
    juce::File settingsFolder() const { return home.folder().getChildFile (".config/Korveline/ORNEX"); }
    juce::File settingsFile() const { return settingsFolder().getChildFile ("UI Settings.xml"); }

    // The folder is created first because replaceWithText does not make missing parent folders. A
    // failed ASSERT returns only from this helper: the test records the failure and goes on.
    void store (const juce::String& text) const
    {
        settingsFolder().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText (text, false, false, nullptr));
    }

    // Each test gets its own temporary home. Its path stands in for HOME, and setHomeText can
    // later replace it.
    ScopedTemporaryHome home;
};

// Wraps a root element in the XML header and CRLF line breaks that saveEditorWidth writes, so
// stored rows look like saved files and saved text can be compared exactly.
juce::String document (const juce::String& root)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n" + root + "\r\n";
}
} // namespace

// Asking only for the file's path creates its folder as a side effect.
TEST_F (UiSettings, FileLivesInKorvelineOrnexUnderTheApplicationDataFolder)
{
    EXPECT_FALSE (settingsFolder().exists());
    EXPECT_EQ (KVUiSettings::getUiSettingsFile(), settingsFile());
    EXPECT_TRUE (settingsFolder().isDirectory());
}

// A read with no file creates the folder but never the file.
TEST_F (UiSettings, MissingFileReadsAsTheDefaultWidth)
{
    EXPECT_EQ (KVUiSettings::loadSavedEditorWidth(), 968);
    EXPECT_TRUE (settingsFolder().isDirectory());
    EXPECT_FALSE (settingsFile().exists());
}

// Widths are clamped to 880...3520, and the text is read leniently: leading spaces and trailing
// units are skipped, and decimals are cut off (1200.7 reads as 1200). Unreadable or empty values
// give the minimum 880, not the default. 4294968296 would wrap to 1000 in 32 bits, but it reads as
// 3520. The tag name matches in any case. A different tag, a missing attribute or broken XML gives
// 968.
TEST_F (UiSettings, StoredTextReadsAsTheClampedWidthOrTheDefault)
{
    struct Row
    {
        const char* content;
        int width;
    };
    const Row rows[] = {
        {"<ORNEX_UI editorWidth=\"1000\"/>", 1000},
        {"<ORNEX_UI editorWidth=\"880\"/>", 880},
        {"<ORNEX_UI editorWidth=\"3520\"/>", 3520},
        {"<ORNEX_UI editorWidth=\"500\"/>", 880},
        {"<ORNEX_UI editorWidth=\"5000\"/>", 3520},
        {"<ORNEX_UI editorWidth=\"-1200\"/>", 880},
        {"<ORNEX_UI editorWidth=\"abc\"/>", 880},
        {"<ORNEX_UI editorWidth=\"\"/>", 880},
        {"<ORNEX_UI editorWidth=\" 1200px\"/>", 1200},
        {"<ORNEX_UI editorWidth=\"1200.7\"/>", 1200},
        // 2^32 + 1000: must not wrap around into a plausible width.
        {"<ORNEX_UI editorWidth=\"4294968296\"/>", 3520},
        {"<ORNEX_UI editorWidth=\"99999999999999999999999\"/>", 3520},
        {"<ORNEX_UI/>", 968},
        {"<ORNEX_UI otherWidth=\"1000\"/>", 968},
        {"<ornex_ui editorWidth=\"1000\"/>", 1000},
        {"<Ornex_Ui editorWidth=\"1000\"/>", 1000},
        {"<ORNEX_SETTINGS editorWidth=\"1000\"/>", 968},
        {"<ORNEX_UI editorWidth=", 968},
        {"<ORNEX_UI editorWidth=\"1000\"/", 968},
        {"editorWidth=1000", 968},
        {"", 968},
    };

    for (const auto& row : rows)
    {
        // Each row overwrites the whole file, so no earlier row's content can affect the next
        // read.
        store (document (row.content));
        EXPECT_EQ (KVUiSettings::loadSavedEditorWidth(), row.width) << row.content;
    }
}

TEST_F (UiSettings, SavedWidthIsWrittenInJucesDefaultXmlFormatAndReadsBack)
{
    KVUiSettings::saveEditorWidth (968);
    EXPECT_EQ (settingsFile().loadFileAsString(), document ("<ORNEX_UI editorWidth=\"968\"/>"));

    struct Row
    {
        int saved, read;
    };
    // The clamping shows on read-back: 100 reads as 880 and 99999 as 3520, while 1234 comes back
    // unchanged.
    for (const auto row : {Row{1234, 1234}, Row{100, 880}, Row{99999, 3520}, Row{3520, 3520}})
    {
        KVUiSettings::saveEditorWidth (row.saved);
        EXPECT_EQ (KVUiSettings::loadSavedEditorWidth(), row.read) << row.saved;
    }

    // Nothing but the file is left in the folder: the temporary file was moved over it.
    EXPECT_EQ (
        settingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles),
        1);
}

// A file that cannot be parsed does not block saving; the save replaces its whole content.
TEST_F (UiSettings, MalformedFileIsReplacedByAWellFormedOne)
{
    store ("<ORNEX_UI editorWidth=");
    EXPECT_EQ (KVUiSettings::loadSavedEditorWidth(), 968);

    KVUiSettings::saveEditorWidth (968);
    EXPECT_EQ (settingsFile().loadFileAsString(), document ("<ORNEX_UI editorWidth=\"968\"/>"));
}

// With a folder standing where the file should be, the save neither removes the folder nor writes
// anything the next load can see, so the default comes back.
TEST_F (UiSettings, FolderNamedLikeTheFileIsLeftAlone)
{
    ASSERT_TRUE (settingsFile().createDirectory());
    EXPECT_EQ (KVUiSettings::loadSavedEditorWidth(), 968);

    KVUiSettings::saveEditorWidth (1200);
    EXPECT_TRUE (settingsFile().isDirectory());
    EXPECT_EQ (KVUiSettings::loadSavedEditorWidth(), 968);
}

// A plain file where the ORNEX folder should be makes load and save give up without error. The
// blocker keeps its text, and no other entry appears beside it.
TEST_F (UiSettings, UncreatableFolderFailsSilently)
{
    const auto korveline = home.folder().getChildFile (".config/Korveline");
    ASSERT_TRUE (korveline.createDirectory());
    const auto blocker = korveline.getChildFile ("ORNEX");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    EXPECT_EQ (KVUiSettings::loadSavedEditorWidth(), 968);
    KVUiSettings::saveEditorWidth (1200);

    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
    EXPECT_EQ (korveline.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// An empty, root or relative HOME makes every folder lookup return an empty File. existedBefore
// keeps the root check from failing on a machine that already has that folder. A HOME that does
// not exist must not be created by a save either.
TEST_F (UiSettings, WithoutAUsableHomeNothingIsCreatedReadOrWritten)
{
    // JUCE would turn each of these into a folder at the root (or the working folder).
    const juce::File rootSettings ("/.config/Korveline");
    const bool existedBefore = rootSettings.exists();

    for (const char* badHome : {"", "/", "relative/home"})
    {
        home.setHomeText (badHome);
        EXPECT_EQ (KVShellFolders::getRoamingAppDataFolder(), juce::File()) << "HOME '" << badHome << "'";
        EXPECT_EQ (KVShellFolders::getDocumentsFolder(), juce::File()) << "HOME '" << badHome << "'";
        EXPECT_EQ (KVUiSettings::getUiSettingsFile(), juce::File());
        EXPECT_EQ (KVUiSettings::loadSavedEditorWidth(), 968);
        KVUiSettings::saveEditorWidth (1200);
    }

    if (!existedBefore)
    {
        EXPECT_FALSE (rootSettings.exists());
    }
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative").exists());

    const auto missing = home.folder().getChildFile ("no-such-home");
    home.setHomeText (missing.getFullPathName().toRawUTF8());
    KVUiSettings::saveEditorWidth (1200);
    EXPECT_FALSE (missing.exists());
}

// Without user-dirs.dirs the documents folder is HOME/Documents. Once the file sets
// XDG_DOCUMENTS_DIR, $HOME is expanded to the temporary home and the Papers folder, created first,
// is returned.
TEST_F (UiSettings, DocumentsFolderFollowsTheXdgSettingOrFallsBackToDocuments)
{
    EXPECT_EQ (KVShellFolders::getDocumentsFolder(), home.folder().getChildFile ("Documents"));

    const auto papers = home.folder().getChildFile ("Papers");
    ASSERT_TRUE (papers.createDirectory());
    home.folder().getChildFile (".config").createDirectory();
    ASSERT_TRUE (
        home.folder().getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"));
    EXPECT_EQ (KVShellFolders::getDocumentsFolder(), papers);
}
