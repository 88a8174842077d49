#include "presets/KVUserPresetFolder.h"
#include "platform/KVRegularFiles.h"
#include "platform/KVShellFolders.h"
#include "presets/KVUserPresetFile.h"

#include <cstring>

using KVRegularFiles::Kind;

namespace KVUserPresetFolder
{
juce::Array<juce::File> getLegacyFolders()
{
    juce::Array<juce::File> folders;
    const auto add = [&folders] (const juce::File& base, const char* company, const char* product)
    {
        if (base != juce::File())
            folders.add (base.getChildFile (company).getChildFile (product).getChildFile ("Presets"));
    };

    const auto documents = KVShellFolders::getDocumentsFolder();
    const auto applicationData = KVShellFolders::getRoamingAppDataFolder();
    add (documents, "Korveline", "ZOKT");
    add (applicationData, "KORVELINE", "ZOKT");
    add (applicationData, "KORVELINE", "VASHTORIN");
    return folders;
}
} // namespace KVUserPresetFolder

namespace
{
using KVRegularFiles::IfTaken;
using KVRegularFiles::WriteResult;

struct CopyRun
{
    bool copiedAny = false;
    juce::Array<juce::File> refused; // legacy files whose copy the preset folder did not take
};

// A legacy file that can never be a preset (a link, FIFO, hidden or oversized file, a name
// too long once renamed) or that cannot be read is passed over: it stays where it is, and
// no later run would read it any better. A copy the preset folder refuses (not writable,
// full, a file-size limit) is listed for a retry. A name taken, even meanwhile, is skipped.
void copyLegacyPreset (const juce::File& legacyFile, const juce::File& folder, CopyRun& run)
{
    const auto fileName = legacyFile.getFileName();
    if (fileName.startsWithChar ('.') || KVRegularFiles::kindOf (legacyFile) != Kind::regularFile)
        return;

    const auto target = KVUserPresetFile::named (folder, presetStem (fileName));
    if (!target.has_value() || KVRegularFiles::kindOf (target->getFile()) != Kind::nothing)
        return;

    const auto legacy = KVRegularFiles::read (legacyFile, KVUserPresetFolder::maxLegacyFileBytes);
    if (legacy.status != KVRegularFiles::ReadResult::Status::ok)
        return;

    const auto written = target->write (legacy.bytes, IfTaken::refuse);
    if (written == WriteResult::written)
        run.copiedAny = true;
    else if (written == WriteResult::failed)
        run.refused.add (legacyFile);
}

CopyRun copyAllLegacyPresets (const juce::File& folder)
{
    CopyRun run;
    for (const auto& legacyFolder : KVUserPresetFolder::getLegacyFolders())
    {
        if (!legacyFolder.isDirectory())
            continue;

        auto files = legacyFolder.findChildFiles (juce::File::findFiles, false, KVUserPresetFolder::legacyFilePattern,
                                                  juce::File::FollowSymlinks::no);
        files.sort();
        for (const auto& legacyFile : files)
            copyLegacyPreset (legacyFile, folder, run);
    }
    return run;
}

// What the migration did in this session of the plug-in (this process), for one folder.
// A copy the user deletes must stay deleted, so the marker is written after a run as soon
// as anything was copied; the copies the folder refused are retried once in the session,
// and only they. A run that copied nothing because the folder refused it all leaves no
// marker, so a later session runs it again: nothing of it can have been deleted.
struct MigrationSession
{
    juce::File folder;
    bool hasRun = false;
    bool copiedAny = false;
    bool retried = false;
    bool wroteMarker = false; // its removal asks for a new run
    juce::Array<juce::File> refused;
};

void finishRun (MigrationSession& session, const CopyRun& run, const juce::File& marker)
{
    session.hasRun = true;
    session.copiedAny = session.copiedAny || run.copiedAny;
    session.refused = session.retried ? juce::Array<juce::File>() : run.refused;

    if (KVRegularFiles::kindOf (marker) != Kind::nothing || (!session.copiedAny && !run.refused.isEmpty()))
        return;
    // A folder or anything else standing under the marker's name stays; the migration then
    // runs again in a later session, finding its copies in place.
    session.wroteMarker =
        KVRegularFiles::write (marker, KVUserPresetFolder::markerText, std::strlen (KVUserPresetFolder::markerText),
                               IfTaken::refuse) == WriteResult::written;
}

void migrate (const juce::File& folder)
{
    // The session belongs to the process: every instance of the plug-in in it shares it,
    // on the one message thread.
    static MigrationSession session;

    if (session.folder != folder)
    {
        session = MigrationSession();
        session.folder = folder;
    }
    const auto marker = folder.getChildFile (KVUserPresetFolder::markerFileName);

    if (!session.refused.isEmpty())
    {
        CopyRun retry;
        for (const auto& legacyFile : session.refused)
            copyLegacyPreset (legacyFile, folder, retry);
        session.retried = true;
        finishRun (session, retry, marker);
        return;
    }

    if (KVRegularFiles::kindOf (marker) == Kind::regularFile || (session.hasRun && !session.wroteMarker))
        return;
    finishRun (session, copyAllLegacyPresets (folder), marker);
}
} // namespace

juce::File getUserPresetFolder()
{
    const auto documents = KVShellFolders::getDocumentsFolder();
    if (documents == juce::File())
        return {};

    const auto folder = documents.getChildFile ("Korveline").getChildFile ("ORNEX").getChildFile ("Presets");
    if (!folder.isDirectory())
        folder.createDirectory();
    if (folder.isDirectory())
        migrate (folder);
    return folder;
}
