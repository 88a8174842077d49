#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Reading and writing small files that must be plain regular files: presets, their
// legacy copies and the migration marker. A symbolic link, FIFO, device or folder
// under such a name is never opened as one, so a read cannot block or follow a link
// out of its folder, and a write never replaces anything but a regular file.
//
// Writes go through a hidden temporary file in the target's folder whose every byte is
// checked to have reached the file (and the disk) before it is published in one step, so
// a failed or cut-short write leaves the old file as it was and no temporary file behind.
//
// File names are bytes. On Linux a name need not be valid UTF-8, and juce::String then
// steps over, counts and compares such a name in ways that disagree with each other (and
// JUCE's own folder walk can write past the end of its copy of one), so names read from a
// folder, cut from a path or joined to one go through the helpers here, which keep a
// juce::String as exactly the bytes it holds.
namespace KVRegularFiles
{
// What stands at a path, without following a symbolic link there.
enum class Kind
{
    nothing,
    regularFile,
    directory,
    other,  // a symbolic link, FIFO, socket or device
    unknown // cannot be looked at: no search permission on the way, a loop of links, an I/O error
};

Kind kindOf (const juce::File& file);

// The names of the entries directly in folder, as the file system holds them (hidden ones
// included, "." and ".." not); empty when the folder cannot be read.
std::vector<juce::String> namesIn (const juce::File& folder);

// A name of exactly these bytes.
juce::String nameFromBytes (const char* bytes, size_t numBytes);
size_t byteLength (const juce::String& name);
bool sameBytes (const juce::String& a, const juce::String& b);

// The bytes of a path after its last separator.
juce::String fileNameOf (const juce::File& file);

// Whether a name holds "/" or the platform's separator, so it is no name directly in a folder.
bool holdsSeparator (const juce::String& name);

// fileName directly in folder, byte for byte (not getChildFile: that reads a leading "~" as
// the home folder and a "/" as the root, and recodes what is not UTF-8).
juce::File childOf (const juce::File& folder, const juce::String& fileName);

// True when fileName is more than extension and ends with it, ASCII letters in any case.
bool hasExtension (const juce::String& fileName, const char* extension);

// A 64-bit FNV-1a fingerprint of bytes: a small record checks itself with it, and a claim
// is named with its target's.
juce::uint64 fingerprint (const void* data, size_t numBytes);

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
    // old bytes) when this process may write that file itself, as the operating system
    // decides for it (a rename needs only the folder's permission): a file its user made
    // read-only stays, and so does another user's file; root may write any file. The
    // replacement takes its permission bits and, where allowed, its owner.
    replace,
    // A new file only: whatever stands under the name stays, also one that appears during
    // the write. Where the file system can neither rename without replacing nor make hard
    // links, every writer of this code first takes a hidden claim named after the target,
    // so two of them never both publish; a crash leaves only the claim, never an empty file
    // under the target's name.
    refuse
};

// Writes the bytes as the whole content of target, which may be missing or (to be
// replaced) a regular file; anything else standing there is left alone and the write fails.
WriteResult write (const juce::File& target, const void* data, size_t numBytes, IfTaken ifTaken);

// Removes the temporary files and claims of writes that never finished (the program crashed
// or was killed half-way) from folder: regular files named as this code names them, last
// modified at least minimumAge ago, so a write under way elsewhere keeps its files.
void removeStaleTemporaryFiles (const juce::File& folder, juce::RelativeTime minimumAge);
} // namespace KVRegularFiles
