/*
 * Represents one user preset as a folder, a name and a file. Only named and listIn create one,
 * because the constructor is private; named builds the path from a typed name, and listIn builds
 * it from files actually found on disk. Every read, write and remove first re-checks
 * liesDirectlyInFolder and only then hands the bytes to KVRegularFiles, so a preset object that
 * fails the check returns a failure without touching the disk.
 */
#include "presets/KVUserPresetFile.h"

#include <algorithm>
#include <string_view>

namespace
{
using KVRegularFiles::byteLength;
using KVRegularFiles::childOf;
using KVRegularFiles::holdsSeparator;
using KVRegularFiles::sameBytes;

// This counts the extension. ".kvornexpreset" takes 14 bytes, so a name of 241 UTF-8 bytes is the
// longest that named accepts.
constexpr int maxFileNameBytes = 255;

// By file name without regard to case, then by its bytes, so names that differ only in case
// (or in bytes that are not UTF-8) keep one order.
bool comesBefore (const juce::File& a, const juce::File& b)
{
    // Full paths are compared, but presets in one listing share the folder prefix, so the order is
    // set by the file names. A case-blind tie is then settled by raw bytes, so "A.kvornexpreset"
    // (0x41) comes before "a.kvornexpreset" (0x61).
    const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
    return order != 0 ? order < 0
                      : std::string_view (a.getFullPathName().toRawUTF8()) <
                            std::string_view (b.getFullPathName().toRawUTF8());
}
} // namespace

KVUserPresetFile::KVUserPresetFile (juce::File presetFolder, juce::String presetName, juce::File presetFile)
    : folder (std::move (presetFolder))
    , name (std::move (presetName))
    , file (std::move (presetFile))
{
}

std::optional<KVUserPresetFile> KVUserPresetFile::named (const juce::File& folder, const juce::String& name)
{
    const auto fileName = name + userPresetFileExtension;
    if (folder.getFullPathName().isEmpty() || name.isEmpty() || holdsSeparator (name) ||
        byteLength (fileName) > (size_t)maxFileNameBytes)
        return std::nullopt;

    return KVUserPresetFile (folder, name, childOf (folder, fileName));
}

std::vector<KVUserPresetFile> KVUserPresetFile::listIn (const juce::File& folder)
{
    std::vector<KVUserPresetFile> presets;
    if (!folder.isDirectory())
        return presets;

    KVRegularFiles::removeStaleTemporaryFiles (folder, juce::RelativeTime::minutes (1));

    for (const auto& fileName : KVRegularFiles::namesIn (folder))
    {
        // The extension in any letter case; a hidden file is no preset.
        if (fileName.startsWithChar ('.') || !KVRegularFiles::hasExtension (fileName, userPresetFileExtension))
            continue;
        const auto file = childOf (folder, fileName);
        if (KVRegularFiles::kindOf (file) == KVRegularFiles::Kind::regularFile)
            presets.push_back (KVUserPresetFile (folder, presetStem (fileName), file));
    }

    std::sort (presets.begin(), presets.end(),
               [] (const auto& a, const auto& b) { return comesBefore (a.file, b.file); });
    return presets;
}

// Rebuilds the path from the folder and the file's own name and compares the two byte for byte, so
// a file in a subfolder fails. It also requires the file name to start with the preset name's
// bytes; for example, the name "Kick" matches "Kick.kvornexpreset".
bool KVUserPresetFile::liesDirectlyInFolder() const
{
    const auto fileName = KVRegularFiles::fileNameOf (file);
    return folder.getFullPathName().isNotEmpty() && name.isNotEmpty() &&
           sameBytes (childOf (folder, fileName).getFullPathName(), file.getFullPathName()) &&
           std::string_view (fileName.toRawUTF8()).substr (0, byteLength (name)) == name.toRawUTF8();
}

KVRegularFiles::ReadResult KVUserPresetFile::read() const
{
    // The result is a default ReadResult, and no file is opened.
    if (!liesDirectlyInFolder())
        return {};
    return KVRegularFiles::read (file, maxBytes);
}

KVRegularFiles::WriteResult KVUserPresetFile::write (const juce::MemoryBlock& blob,
                                                     KVRegularFiles::IfTaken ifTaken) const
{
    if (!liesDirectlyInFolder())
        return KVRegularFiles::WriteResult::failed;
    return KVRegularFiles::write (file, blob.getData(), blob.getSize(), ifTaken);
}

// The kind check means a link, folder or FIFO under a preset's name is never deleted.
// Short-circuiting keeps deleteFile as the last step.
bool KVUserPresetFile::remove() const
{
    return liesDirectlyInFolder() && KVRegularFiles::kindOf (file) == KVRegularFiles::Kind::regularFile &&
           file.deleteFile();
}
