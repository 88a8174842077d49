#include "presets/KVUserPresetFile.h"

#include <algorithm>

namespace
{
constexpr int maxFileNameBytes = 255;

// Not getChildFile: that reads a leading "~" as the home folder and a "/" as the root.
juce::File childOf (const juce::File& folder, const juce::String& fileName)
{
    return juce::File::createFileWithoutCheckingPath (folder.getFullPathName() + juce::File::getSeparatorString() +
                                                      fileName);
}

bool holdsSeparator (const juce::String& name)
{
    return name.containsChar ('/') || name.containsChar (juce::File::getSeparatorChar());
}

bool comesBefore (const juce::File& a, const juce::File& b)
{
    const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
    return order != 0 ? order < 0 : a.getFullPathName().compare (b.getFullPathName()) < 0;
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
        fileName.getNumBytesAsUTF8() > (size_t)maxFileNameBytes)
        return std::nullopt;

    return KVUserPresetFile (folder, name, childOf (folder, fileName));
}

std::vector<KVUserPresetFile> KVUserPresetFile::listIn (const juce::File& folder)
{
    std::vector<KVUserPresetFile> presets;
    if (!folder.isDirectory())
        return presets;

    KVRegularFiles::removeStaleTemporaryFiles (folder, juce::RelativeTime::minutes (1));

    // The wildcard matches the extension in any letter case.
    const auto found =
        folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                               juce::String ("*") + userPresetFileExtension, juce::File::FollowSymlinks::no);
    for (const auto& candidate : found)
    {
        const auto fileName = candidate.getFileName();
        const auto file = childOf (folder, fileName);
        const auto stem = presetStem (fileName);
        if (fileName.startsWithChar ('.') || stem.isEmpty() ||
            KVRegularFiles::kindOf (file) != KVRegularFiles::Kind::regularFile)
            continue;
        presets.push_back (KVUserPresetFile (folder, stem, file));
    }

    std::sort (presets.begin(), presets.end(),
               [] (const auto& a, const auto& b) { return comesBefore (a.file, b.file); });
    return presets;
}

bool KVUserPresetFile::liesDirectlyInFolder() const
{
    return folder.getFullPathName().isNotEmpty() && file.getParentDirectory() == folder &&
           file.getFileName().startsWith (name);
}

KVRegularFiles::ReadResult KVUserPresetFile::read() const
{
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

bool KVUserPresetFile::remove() const
{
    return liesDirectlyInFolder() && KVRegularFiles::kindOf (file) == KVRegularFiles::Kind::regularFile &&
           file.deleteFile();
}
