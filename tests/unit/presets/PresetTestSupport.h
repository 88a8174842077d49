#pragma once

// Shared by the preset tests: a temporary home whose documents folder is a folder of its
// own (named in the XDG dirs file, as a desktop sets it), files of every kind a folder can
// hold, and small mounts that make writes fail for real.

#include "processor/KVQuorbelAudioProcessor.h"
#include "support/PresetBlob.h"
#include "support/ScopedTemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// Readable failures for folder listings and file contents.
namespace juce
{
inline void PrintTo (const StringArray& strings, std::ostream* os)
{
    *os << "{" << strings.joinIntoString (", ") << "}";
}

inline void PrintTo (const MemoryBlock& bytes, std::ostream* os)
{
    *os << bytes.getSize() << " bytes";
}
} // namespace juce

namespace presets_test
{
// HOME and the documents folder point into a fresh temporary folder while it lives.
class ScopedPresetHome
{
public:
    ScopedPresetHome()
        : documentsFolder (temporaryHome.useDocumentsFolder ("Docs"))
    {
    }

    const juce::File& home() const noexcept { return temporaryHome.folder(); }
    const juce::File& documents() const noexcept { return documentsFolder; }
    juce::File applicationData() const { return home().getChildFile (".config"); }
    juce::File presetFolder() const { return documents().getChildFile ("Korveline/ORNEX/Presets"); }

    void setHomeText (const juce::String& text) { temporaryHome.setHomeText (text); }

private:
    ScopedTemporaryHome temporaryHome;
    juce::File documentsFolder;
};

enum class EntryKind
{
    file,      // holding the given bytes
    directory, // an empty folder
    fifo,
    symlink // to a regular file elsewhere
};

// Creates the entry with its parents; fails the test when it cannot.
void makeEntry (const juce::File& at, EntryKind kind, const juce::MemoryBlock& bytes = {});
void writeBytes (const juce::File& file, const juce::String& text);
juce::MemoryBlock bytesOf (const juce::File& file);

// Every file and folder below a folder (hidden ones included), as paths relative to it.
juce::StringArray treeOf (const juce::File& folder);

// The filter cutoff a state blob holds (presetBlob's mark).
float cutoffIn (const juce::MemoryBlock& blob);

// While it lives, this thread obeys file permissions as any user does: as root, which
// otherwise reads and writes whatever it likes, a file of mode 0 is then unreadable and a
// folder of mode 0555 unwritable. Creating one fails with a reason where the thread's
// capabilities cannot be changed.
class ScopedFilePermissionsObeyed
{
public:
    static std::unique_ptr<ScopedFilePermissionsObeyed> enter (juce::String& whyNot);
    ~ScopedFilePermissionsObeyed();

private:
    ScopedFilePermissionsObeyed() = default;
    bool restore = false;
};

// Runs work in a forked child, a session of the plug-in of its own (nothing it keeps in
// memory reaches this process or the next child), and returns the text the work returned,
// or why the child gave none.
juce::String runInChildProcess (const std::function<juce::String()>& work);

// In a child: its files may grow to at most maxFileBytes (0: no limit again, as when the
// user mends a quota), with SIGXFSZ ignored as a quota or a network folder behaves: a write
// beyond the limit is cut short, the next one fails.
bool limitFileSize (size_t maxFileBytes);

// runInChildProcess with the file-size limit set before the work starts.
juce::String runUnderFileSizeLimit (size_t maxFileBytes, const std::function<juce::String()>& work);

// In a child: becomes the unprivileged user "nobody" (with its own group), who obeys every
// file permission. False, with the reason, where there is no such user or no right to switch.
bool becomeNobody (juce::String& whyNot);
bool canBecomeNobody (juce::String& whyNot); // this process could, in a child
uid_t nobodyUser();
gid_t nobodyGroup();

// In a child: the next rename this program makes ends the process at once with
// crashExitCode, as a host that crashes or is killed in the middle of publishing a file.
void crashAtNextRename();
inline constexpr int crashExitCode = 86;

// File names as the file system holds them: bytes that need not be valid UTF-8, kept
// exactly (juce::String's own path functions would cut or decode them).
juce::String bytesName (const std::string& bytes);
juce::File rawChild (const juce::File& folder, const std::string& name);
std::vector<std::string> rawNamesIn (const juce::File& folder); // sorted by bytes, hidden ones included
void writeRaw (const juce::File& file, const juce::MemoryBlock& bytes);
void removeRaw (const juce::File& file);

// File systems differ in how a new file can be published without replacing one: while an
// object of this lives, this test program's calls behave as on one that cannot rename
// without replacing (NFS, many FUSE folders) and, with hardLinks as well, has no hard links
// either (FAT). Every thread sees it.
class ScopedFileSystemWithout
{
public:
    enum Calls
    {
        renameWithoutReplacing = 1,
        hardLinks = 2
    };
    explicit ScopedFileSystemWithout (int calls);
    ~ScopedFileSystemWithout();
};

// Sets a file's (or a link's own) modification time to the given seconds in the past.
void makeOlder (const juce::File& file, int seconds);

// A small file system mounted over a folder for the lifetime of the object, in a mount
// namespace of the test's own, so nothing outlives the test even if it crashes. Creating
// one fails with a reason where the machine does not allow mounts (no root, a container).
class ScopedMount
{
public:
    static std::unique_ptr<ScopedMount> tmpfs (const juce::File& at, int kibibytes, juce::String& whyNot);
    static std::unique_ptr<ScopedMount> readOnlyBind (const juce::File& folder, juce::String& whyNot);
    ~ScopedMount();

    // Changes the tmpfs size in place, keeping the files.
    bool resize (int kibibytes);

    // Writes filler until no byte is left.
    void fill();

private:
    explicit ScopedMount (juce::File at)
        : target (std::move (at))
    {
    }
    juce::File target;
};
} // namespace presets_test
