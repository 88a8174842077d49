#pragma once

#include <juce_core/juce_core.h>

// Reading and writing small files that must be plain regular files: presets, their
// legacy copies and the migration marker. A symbolic link, FIFO, device or folder
// under such a name is never opened as one, so a read cannot block or follow a link
// out of its folder, and a write never replaces anything but a regular file.
//
// Writes go through a hidden temporary file in the target's folder whose every write
// is checked (and flushed to the disk) before it replaces the target in one rename,
// so a failed write leaves the old file as it was.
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

// Writes the bytes as the whole content of target, which may be missing or a regular
// file; anything else standing there is left alone and the write fails.
bool write (const juce::File& target, const void* data, size_t numBytes);
} // namespace KVRegularFiles
