#include "presets/KVUserPresetFolder.h"
#include "platform/KVRegularFiles.h"
#include "platform/KVShellFolders.h"
#include "presets/KVUserPresetFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

using KVRegularFiles::IfTaken;
using KVRegularFiles::Kind;
using KVRegularFiles::WriteResult;

namespace
{
constexpr const char* owedHeader = "ORNEX legacy presets not yet migrated\n";
constexpr size_t maxOwedRecordBytes = 1024 * 1024;

// "fingerprint " and 16 hexadecimal digits of the bytes before it, then a line feed.
std::string owedTrailerFor (const void* data, size_t numBytes)
{
    char text[32];
    std::snprintf (text, sizeof (text), "fingerprint %016llx\n",
                   (unsigned long long)KVRegularFiles::fingerprint (data, numBytes));
    return text;
}

constexpr size_t owedTrailerBytes = 29;
} // namespace

namespace KVUserPresetFolder
{
juce::File getLegacyFolder (int number)
{
    const auto inBase = [] (const juce::File& base, const char* company, const char* product)
    {
        return base == juce::File() ? juce::File()
                                    : base.getChildFile (company).getChildFile (product).getChildFile ("Presets");
    };

    switch (number)
    {
    case 1:
        return inBase (KVShellFolders::getDocumentsFolder(), "Korveline", "ZOKT");
    case 2:
        return inBase (KVShellFolders::getRoamingAppDataFolder(), "KORVELINE", "ZOKT");
    case 3:
        return inBase (KVShellFolders::getRoamingAppDataFolder(), "KORVELINE", "VASHTORIN");
    default:
        return {};
    }
}

bool OwedLegacyPreset::operator== (const OwedLegacyPreset& other) const
{
    return folderNumber == other.folderNumber && KVRegularFiles::sameBytes (fileName, other.fileName);
}

// The header line, then each entry as its folder number, ":", the name's bytes and a zero
// byte (the one byte no file name holds), then the fingerprint line.
juce::MemoryBlock encodeOwedRecord (const std::vector<OwedLegacyPreset>& owed)
{
    juce::MemoryOutputStream out;
    out.write (owedHeader, std::strlen (owedHeader));
    for (const auto& entry : owed)
    {
        const auto number = std::to_string (entry.folderNumber) + ":";
        out.write (number.data(), number.size());
        out.write (entry.fileName.toRawUTF8(), KVRegularFiles::byteLength (entry.fileName));
        out.writeByte (0);
    }
    const auto trailer = owedTrailerFor (out.getData(), out.getDataSize());
    out.write (trailer.data(), trailer.size());
    return out.getMemoryBlock();
}

std::vector<OwedLegacyPreset> decodeOwedRecord (const juce::MemoryBlock& record)
{
    const std::string_view bytes (static_cast<const char*> (record.getData()), record.getSize());
    const std::string_view header (owedHeader);
    if (bytes.size() < header.size() + owedTrailerBytes || bytes.substr (0, header.size()) != header)
        return {};
    const auto bodyEnd = bytes.size() - owedTrailerBytes;
    if (bytes.substr (bodyEnd) != owedTrailerFor (bytes.data(), bodyEnd))
        return {};

    std::vector<OwedLegacyPreset> owed;
    for (size_t at = header.size(); at < bodyEnd;)
    {
        int number = 0;
        size_t digits = 0;
        for (; digits < 9 && at + digits < bodyEnd && bytes[at + digits] >= '0' && bytes[at + digits] <= '9'; ++digits)
            number = number * 10 + (bytes[at + digits] - '0');

        const auto nameStart = at + digits + 1;
        const auto nameEnd = bytes.find ('\0', nameStart);
        if (digits == 0 || nameStart > bodyEnd || bytes[nameStart - 1] != ':' || nameEnd >= bodyEnd)
            return {};
        owed.push_back ({number, KVRegularFiles::nameFromBytes (bytes.data() + nameStart, nameEnd - nameStart)});
        at = nameEnd + 1;
    }
    return owed;
}
} // namespace KVUserPresetFolder

namespace
{
using Owed = KVUserPresetFolder::OwedLegacyPreset;

// A plain legacy preset name for a file directly in its folder: not hidden, no separator,
// the legacy extension in any letter case after something.
bool isLegacyFileName (const juce::String& name)
{
    const std::string_view bytes (name.toRawUTF8());
    return bytes.size() <= 255 && !bytes.empty() && bytes[0] != '.' && !KVRegularFiles::holdsSeparator (name) &&
           KVRegularFiles::hasExtension (name, KVUserPresetFolder::legacyFileExtension);
}

struct CopyRun
{
    bool copiedAny = false;
    std::vector<Owed> refused; // legacy presets whose copy the preset folder did not take
};

// A legacy file that can never be a preset (a link, FIFO, hidden or oversized file, a name
// too long once renamed) or that cannot be read is passed over: it stays where it is, and
// no later run would read it any better. A copy the preset folder refuses (not writable,
// full, a file-size limit, a name there that cannot be looked at) is owed. A name taken,
// even meanwhile, is skipped.
void copyLegacyPreset (const Owed& legacy, const juce::File& folder, CopyRun& run)
{
    const auto legacyFolder = KVUserPresetFolder::getLegacyFolder (legacy.folderNumber);
    if (legacyFolder == juce::File() || !isLegacyFileName (legacy.fileName))
        return;
    const auto legacyFile = KVRegularFiles::childOf (legacyFolder, legacy.fileName);
    if (KVRegularFiles::kindOf (legacyFile) != Kind::regularFile)
        return;

    const auto target = KVUserPresetFile::named (folder, presetStem (legacy.fileName));
    if (!target.has_value())
        return;
    const auto targetKind = KVRegularFiles::kindOf (target->getFile());
    if (targetKind == Kind::unknown)
        run.refused.push_back (legacy); // the preset folder cannot be looked at now
    if (targetKind != Kind::nothing)
        return;

    const auto read = KVRegularFiles::read (legacyFile, KVUserPresetFolder::maxLegacyFileBytes);
    if (read.status != KVRegularFiles::ReadResult::Status::ok)
        return;

    const auto written = target->write (read.bytes, IfTaken::refuse);
    if (written == WriteResult::written)
        run.copiedAny = true;
    else if (written == WriteResult::failed)
        run.refused.push_back (legacy);
}

CopyRun copyEach (const std::vector<Owed>& legacyPresets, const juce::File& folder)
{
    CopyRun run;
    for (const auto& legacy : legacyPresets)
        copyLegacyPreset (legacy, folder, run);
    return run;
}

CopyRun copyAllLegacyPresets (const juce::File& folder)
{
    std::vector<Owed> found;
    for (int number = 1; number <= KVUserPresetFolder::numLegacyFolders; ++number)
    {
        const auto legacyFolder = KVUserPresetFolder::getLegacyFolder (number);
        if (legacyFolder == juce::File() || !legacyFolder.isDirectory())
            continue;

        auto names = KVRegularFiles::namesIn (legacyFolder);
        std::sort (names.begin(), names.end(),
                   [] (const auto& a, const auto& b)
                   { return std::string_view (a.toRawUTF8()) < std::string_view (b.toRawUTF8()); });
        for (const auto& name : names)
            if (isLegacyFileName (name))
                found.push_back ({number, name});
    }
    return copyEach (found, folder);
}

juce::File markerIn (const juce::File& folder)
{
    return KVRegularFiles::childOf (folder, KVUserPresetFolder::markerFileName);
}

juce::File owedRecordIn (const juce::File& folder)
{
    return KVRegularFiles::childOf (folder, KVUserPresetFolder::owedRecordFileName);
}

// The record lists exactly what is owed: it is written when anything is and removed when
// nothing is. Anything but a regular file under its name is never read, so it may stay.
bool storeOwed (const juce::File& record, const std::vector<Owed>& owed)
{
    if (owed.empty())
        return KVRegularFiles::kindOf (record) != Kind::regularFile || record.deleteFile();

    const auto bytes = KVUserPresetFolder::encodeOwedRecord (owed);
    return KVRegularFiles::write (record, bytes.getData(), bytes.getSize(), IfTaken::replace) == WriteResult::written;
}

// What the migration did in this session of the plug-in (this process), for one folder.
struct MigrationSession
{
    juce::File folder;
    bool hasRun = false;
    bool copiedAny = false;
    bool retried = false;     // what the folder refused had its one more try in this session
    bool wroteMarker = false; // its removal asks for a new run
    std::vector<Owed> refused;
};

// A copy the user deletes must stay deleted, so the marker is written after a run as soon
// as anything was copied, and what the folder refused is recorded as owed first, so that a
// later session still copies it. A run that copied nothing because the folder refused it all
// leaves no marker, so a later session runs it again: nothing of it can have been deleted.
// When the folder refuses even the record, the marker waits as well, and a later session
// runs the whole migration again, finding its copies in place.
void finishRun (MigrationSession& session, const CopyRun& run)
{
    session.copiedAny = session.copiedAny || run.copiedAny;
    session.refused = run.refused;

    const auto marker = markerIn (session.folder);
    if (KVRegularFiles::kindOf (marker) != Kind::nothing || (!session.copiedAny && !run.refused.empty()))
        return;
    // A folder or anything else standing under the marker's name stays; the migration then
    // runs again in a later session, finding its copies in place.
    if (!storeOwed (owedRecordIn (session.folder), run.refused))
        return;
    session.wroteMarker =
        KVRegularFiles::write (marker, KVUserPresetFolder::markerText, std::strlen (KVUserPresetFolder::markerText),
                               IfTaken::refuse) == WriteResult::written;
}

// The presets an earlier run owes get one try, and the record keeps those still refused.
void retryOwed (const juce::File& folder)
{
    const auto record = owedRecordIn (folder);
    const auto stored = KVRegularFiles::read (record, maxOwedRecordBytes);
    if (stored.status != KVRegularFiles::ReadResult::Status::ok)
        return;

    const auto run = copyEach (KVUserPresetFolder::decodeOwedRecord (stored.bytes), folder);
    if (run.refused.empty() || KVUserPresetFolder::encodeOwedRecord (run.refused) != stored.bytes)
        storeOwed (record, run.refused);
}

void migrate (const juce::File& folder)
{
    // The session belongs to the process: every instance of the plug-in in it shares it,
    // on the one message thread.
    static MigrationSession session;

    if (!KVRegularFiles::sameBytes (session.folder.getFullPathName(), folder.getFullPathName()))
    {
        session = MigrationSession();
        session.folder = folder;
    }

    // Marked done: what is owed gets its try at the session's first call (or, in the session
    // that ran the migration, at the call after the run).
    if (KVRegularFiles::kindOf (markerIn (folder)) == Kind::regularFile)
    {
        if (!std::exchange (session.retried, true))
            retryOwed (folder);
        return;
    }

    if (session.hasRun && !session.wroteMarker)
    {
        if (!session.refused.empty() && !std::exchange (session.retried, true))
            finishRun (session, copyEach (session.refused, folder));
        return;
    }

    session.hasRun = true;
    session.retried = false;
    finishRun (session, copyAllLegacyPresets (folder));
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
