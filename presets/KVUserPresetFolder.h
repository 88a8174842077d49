#pragma once

#include <juce_core/juce_core.h>

// The user preset folder, Documents/Korveline/ORNEX/Presets, and the one-time copy of
// older versions' preset files into it. Message thread only.
namespace KVUserPresetFolder
{
inline constexpr const char* markerFileName = ".ornex_presets_migrated_v1";
inline constexpr const char* markerText = "ORNEX legacy preset migration completed.\r\n";
inline constexpr const char* legacyFilePattern = "*.kvmoxpreset";

// A legacy file larger than this is no preset and is never copied.
inline constexpr size_t maxLegacyFileBytes = 64 * 1024;

// The folders older versions kept their presets in, in the order they are copied from
// (the first copy of a name wins); a folder whose base cannot be looked up is missing.
juce::Array<juce::File> getLegacyFolders();
} // namespace KVUserPresetFolder

// The user preset folder, created with its parents when missing. Until the marker file
// says the migration is done, copies each legacy preset file whose name is not taken yet
// into it, and then writes the marker unless the folder took none of the copies; copies
// the folder refused are retried once per session (process), at the next call. Never
// reports anything: without a Documents folder it returns an empty juce::File and creates
// nothing; when the folder cannot be created, the path returned is not a directory.
juce::File getUserPresetFolder();
