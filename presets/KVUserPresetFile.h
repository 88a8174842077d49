#pragma once

#include "platform/KVRegularFiles.h"
#include "presets/KVPresetNames.h"

#include <optional>
#include <vector>

// One user preset: a regular file directly in the user preset folder, named after the
// preset with the extension ".kvornexpreset" (in any letter case), whose bytes are exactly
// a state blob with no header of its own. It knows nothing about the blob's layout.
//
// A preset is only ever made for a path that lies directly in its folder, and each read,
// write and delete checks that again, so no name can reach a file elsewhere.
class KVUserPresetFile
{
public:
    // A preset file is never larger than this; a state blob is well under 1 KiB.
    static constexpr size_t maxBytes = 64 * 1024;

    // The preset of this name in folder, or nothing when the name cannot be a file
    // directly in it (empty, holding a separator, or too long for a file name).
    static std::optional<KVUserPresetFile> named (const juce::File& folder, const juce::String& name);

    // The presets in folder: regular files (no links, FIFOs or folders) that are not
    // hidden, sorted by file name without regard to case (then by its bytes, so names that
    // differ only in case keep one order). Each is named with the exact bytes of its file
    // name before the extension, UTF-8 or not. Temporary files and claims that saves which
    // never finished left in the folder go at the same time, once they are a minute old.
    static std::vector<KVUserPresetFile> listIn (const juce::File& folder);

    // The exact bytes of the file's name before the extension (asValidText shows them).
    const juce::String& getName() const noexcept { return name; }
    const juce::File& getFile() const noexcept { return file; }
    const juce::File& getFolder() const noexcept { return folder; }

    KVRegularFiles::ReadResult read() const;
    KVRegularFiles::WriteResult write (const juce::MemoryBlock& blob, KVRegularFiles::IfTaken ifTaken) const;
    bool remove() const;

    // The same file under the same name, byte for byte.
    bool operator== (const KVUserPresetFile& other) const
    {
        return KVRegularFiles::sameBytes (file.getFullPathName(), other.file.getFullPathName()) &&
               KVRegularFiles::sameBytes (name, other.name);
    }

private:
    KVUserPresetFile (juce::File folder, juce::String name, juce::File file);

    bool liesDirectlyInFolder() const;

    juce::File folder;
    juce::String name;
    juce::File file;
};
