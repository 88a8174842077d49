#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The user preset folder, Documents/Korveline/ORNEX/Presets, and the one-time copy of
// older versions' preset files into it. Message thread only.
namespace KVUserPresetFolder
{
inline constexpr const char* markerFileName = ".ornex_presets_migrated_v1";
inline constexpr const char* markerText = "ORNEX legacy preset migration completed.\r\n";
inline constexpr const char* legacyFileExtension = ".kvmoxpreset";

// A legacy file larger than this is no preset and is never copied.
inline constexpr size_t maxLegacyFileBytes = 64 * 1024;

// The folders older versions kept their presets in, numbered 1 to 3 in the order they are
// copied from (the first copy of a name wins): Documents/Korveline/ZOKT, then the roaming
// application-data folder's KORVELINE/ZOKT and KORVELINE/VASHTORIN, each with "Presets".
// An empty juce::File for another number or a base that cannot be looked up.
inline constexpr int numLegacyFolders = 3;
juce::File getLegacyFolder (int number);

// The legacy presets the preset folder refused (full, a file-size limit, not writable) in a
// run that was marked done: a later session still owes the user their copies. A hidden
// record beside the marker names each by its legacy folder's number and its file name, and
// carries a fingerprint of itself. Only refused copies are listed, and each leaves the
// record once it is made, so a copy the user deletes is never made again. A record whose
// fingerprint does not match owes nothing. Whatever a record says, an entry that is not a
// plain legacy file name directly in one of the legacy folders is passed over, and a copy
// goes only into the preset folder under a name not taken: no record reaches another file.
inline constexpr const char* owedRecordFileName = ".ornex_presets_not_yet_migrated";

struct OwedLegacyPreset
{
    int folderNumber = 0;
    juce::String fileName; // the exact bytes of the legacy file's name

    bool operator== (const OwedLegacyPreset& other) const;
};

juce::MemoryBlock encodeOwedRecord (const std::vector<OwedLegacyPreset>& owed);

// The entries of a record, or none when the record is damaged in any way.
std::vector<OwedLegacyPreset> decodeOwedRecord (const juce::MemoryBlock& record);
} // namespace KVUserPresetFolder

// The user preset folder, created with its parents when missing. Until the marker file
// says the migration is done, copies each legacy preset file whose name is not taken yet
// into it, and then writes the marker unless the folder took none of the copies. Copies the
// folder refused are tried once more in the same session (process), at the next call, and
// when the marker was written they are owed: every later session tries them once, at its
// first call, until each is copied. Never reports anything: without a Documents folder it
// returns an empty juce::File and creates nothing; when the folder cannot be created, the
// path returned is not a directory.
juce::File getUserPresetFolder();
