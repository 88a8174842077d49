#pragma once

#include <juce_core/juce_core.h>

// Reading and writing small files that must be plain regular files: presets, their
// legacy copies and the migration marker. A symbolic link, FIFO, device or folder
// under such a name is never opened as one, so a read cannot block or follow a link
// out of its folder, and a write never replaces anything but a regular file.
//
// Writes go through a hidden temporary file in the target's folder whose every byte is
// checked to have reached the file (and the disk) before it is published in one step, so
// a failed or cut-short write leaves the old file as it was and no temporary file behind.
namespace KVRegularFiles
{
// What stands at a path, without following a symbolic link there.
enum class Kind
{
    nothing,
    regularFile,
    directory,
    other // a symbolic link, FIFO, socket or device
};

Kind kindOf (const juce::File& file);

struct ReadResult
{
    enum class Status
    {
        ok,
        missing,
        notRegular, // a folder, link, FIFO or device stands there
        tooLarge,
        unreadable
    };

    Status status = Status::unreadable;
    juce::MemoryBlock bytes; // the whole file when status is ok
};

// The whole file, when it is a regular file of at most maxBytes.
ReadResult read (const juce::File& file, size_t maxBytes);

enum class WriteResult
{
    written,
    failed,   // nothing changed under the target's name
    nameTaken // IfTaken::refuse found something under the name, perhaps only meanwhile
};

enum class IfTaken
{
    // A regular file there is replaced (renamed over, so another hard link to it keeps the
    // old bytes); the replacement takes its permission bits and, where allowed, its owner.
    replace,
    refuse // a new file only: whatever stands under the name stays, also one that appears during the write
};

// Writes the bytes as the whole content of target, which may be missing or (to be
// replaced) a regular file; anything else standing there is left alone and the write fails.
WriteResult write (const juce::File& target, const void* data, size_t numBytes, IfTaken ifTaken);

// Removes the temporary files of writes that never finished (the program crashed or was
// killed half-way) from folder: regular files named as this code names them, last
// modified at least minimumAge ago, so a write under way elsewhere keeps its file.
void removeStaleTemporaryFiles (const juce::File& folder, juce::RelativeTime minimumAge);
} // namespace KVRegularFiles
