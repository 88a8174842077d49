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
// True when every legacy preset is in the folder now: copied by this call or an earlier
// one, or standing aside for a preset that already had its name. Files that can never be
// presets (links, FIFOs, hidden or oversized files, names too long once renamed) are
// passed over for good; a copy that failed leaves the migration to be tried again.
bool copyLegacyPresets (const juce::File& folder)
{
    bool complete = true;

    for (const auto& legacyFolder : KVUserPresetFolder::getLegacyFolders())
    {
        if (!legacyFolder.isDirectory())
            continue;

        auto files = legacyFolder.findChildFiles (juce::File::findFiles, false, KVUserPresetFolder::legacyFilePattern,
                                                  juce::File::FollowSymlinks::no);
        files.sort();

        for (const auto& legacyFile : files)
        {
            const auto fileName = legacyFile.getFileName();
            if (fileName.startsWithChar ('.') || KVRegularFiles::kindOf (legacyFile) != Kind::regularFile)
                continue;

            const auto target = KVUserPresetFile::named (folder, presetStem (fileName));
            if (!target.has_value() || KVRegularFiles::kindOf (target->getFile()) != Kind::nothing)
                continue;

            const auto legacy = KVRegularFiles::read (legacyFile, KVUserPresetFolder::maxLegacyFileBytes);
            using Status = KVRegularFiles::ReadResult::Status;
            if (legacy.status == Status::tooLarge || legacy.status == Status::notRegular)
                continue;

            if (legacy.status != Status::ok || !target->write (legacy.bytes))
                complete = false;
        }
    }

    return complete;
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
    if (!folder.isDirectory())
        return folder;

    const auto marker = folder.getChildFile (KVUserPresetFolder::markerFileName);
    if (KVRegularFiles::kindOf (marker) == Kind::regularFile)
        return folder;

    // A folder or anything else standing under the marker's name stays; the migration
    // then simply runs again next time, finding its copies in place.
    if (copyLegacyPresets (folder) && KVRegularFiles::kindOf (marker) == Kind::nothing)
        KVRegularFiles::write (marker, KVUserPresetFolder::markerText, std::strlen (KVUserPresetFolder::markerText));

    return folder;
}
