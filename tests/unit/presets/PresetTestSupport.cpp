/*
 * Helpers for the preset tests that build unusual folder contents, read files and names back byte
 * for byte, and make the file system misbehave on purpose. ScopedFileSystemWithout and
 * crashAtNextRename set process-wide atomics, and this file's own renameat2, rename and link
 * definitions read them on every call. ScopedMount's tmpfs and read-only bind mounts both go
 * through one private mount namespace, which the first mount enters. Work that changes the process
 * for good, such as a file-size limit, switching to nobody or crashing at a rename, runs inside
 * runInChildProcess. The child there writes its returned text to a pipe, and the parent reads that
 * pipe until end of file.
 */
#include "PresetTestSupport.h"

#include "platform/KVRegularFiles.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace presets_test
{
// Each case asserts, and an ASSERT inside a void helper returns only from this helper. Callers
// therefore need HasFatalFailure to stop their own test.
void makeEntry (const juce::File& at, EntryKind kind, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (at.getParentDirectory().createDirectory()) << at.getFullPathName();
    switch (kind)
    {
    case EntryKind::file:
        // An empty block goes through create(), so the entry exists with no bytes.
        if (bytes.isEmpty())
        {
            ASSERT_TRUE (at.create());
        }
        else
        {
            ASSERT_TRUE (at.replaceWithData (bytes.getData(), bytes.getSize()));
        }
        break;
    case EntryKind::directory:
        ASSERT_TRUE (at.createDirectory());
        break;
    case EntryKind::fifo:
        // The mode is still reduced by the process umask.
        ASSERT_EQ (::mkfifo (at.getFullPathName().toRawUTF8(), 0644), 0) << std::strerror (errno);
        break;
    case EntryKind::symlink:
    {
        // The target sits two levels up, outside the folder that holds the link, so listing that
        // folder finds only the link. Every symlink made under the same grandparent shares this
        // one link-target.bin, and the last bytes written win.
        const auto target = at.getParentDirectory().getParentDirectory().getChildFile ("link-target.bin");
        // An empty block is accepted even if writing it reports failure. The next line then makes
        // sure the target exists before the link points at it.
        ASSERT_TRUE (target.replaceWithData (bytes.getData(), bytes.getSize()) || bytes.isEmpty());
        ASSERT_TRUE (target.existsAsFile() || target.create());
        ASSERT_TRUE (target.createSymbolicLink (at, true));
        break;
    }
    }
}

// Writes the text with no byte-order mark. The null line-feed argument keeps the line endings as
// given.
void writeBytes (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

// The result of loadFileAsData is ignored, so a missing or unreadable file comes back as an empty
// block, the same as an empty file.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

juce::StringArray treeOf (const juce::File& folder)
{
    juce::StringArray paths;
    // Symlinks are not followed, so a link to a file outside the folder shows up as one entry and
    // link cycles cannot recurse.
    for (const auto& entry :
         folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        paths.add (entry.getRelativePathFrom (folder));
    // A case-sensitive sort fixes the order whatever order the directory listing returns.
    paths.sort (false);
    return paths;
}

float cutoffIn (const juce::MemoryBlock& blob)
{
    constexpr size_t cutoffOffset = 52;
    // A blob shorter than 56 bytes has no full field at offset 52 and yields 0.0f.
    if (blob.getSize() < cutoffOffset + 4)
        return 0.0f;
    const auto bits = juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + cutoffOffset);
    float value;
    // memcpy reinterprets the four little-endian bytes as the float's bit pattern without breaking
    // aliasing rules.
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

//======================================================================================
namespace
{
// errno is read here, so this must be called right after the failing call, before anything else
// can change errno.
juce::String lastError (const char* call)
{
    return juce::String (call) + ": " + juce::String (std::strerror (errno));
}

// Mounts made from here on are seen by this thread alone and end with the process.
bool enterPrivateMountNamespace (juce::String& whyNot)
{
    // The outcome is cached: the first call decides for the whole process, and later calls return
    // the same answer and reason without trying again.
    static int state = 0; // 0 untried, 1 entered, -1 refused
    static juce::String reason;

    if (state == 0)
    {
        // Making / recursively private stops mounts made after unshare from propagating back into
        // the namespace this process started in.
        if (::unshare (CLONE_NEWNS) != 0)
            reason = lastError ("unshare (CLONE_NEWNS)");
        else if (::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            reason = lastError ("making / private");
        state = reason.isEmpty() ? 1 : -1;
    }

    whyNot = reason;
    return state == 1;
}

const char* pathOf (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

// Builds a tmpfs size option, e.g. 64 gives "size=64k".
juce::String sizeOption (int kibibytes)
{
    return "size=" + juce::String (kibibytes) + "k";
}
} // namespace

//======================================================================================
namespace
{
// The capabilities that let a thread read, write and search past a file's mode.
constexpr juce::uint32 permissionOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Passing pid 0 in the version-3 header means the calling thread. The kernel fills two data
// structs because each 64-bit capability set is split into two 32-bit words. Both overrides are
// below 32, so only data[0] matters.
bool readCapabilities (__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall (SYS_capget, &header, data) == 0;
}

bool writeCapabilities (__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall (SYS_capset, &header, data) == 0;
}
} // namespace

// If neither override is effective, the scope comes back with restore false and its destructor
// does nothing. Otherwise only the effective bits are cleared, and the permitted set is kept so
// the destructor can raise them again. On failure it returns null with the reason.
std::unique_ptr<ScopedFilePermissionsObeyed> ScopedFilePermissionsObeyed::enter (juce::String& whyNot)
{
    std::unique_ptr<ScopedFilePermissionsObeyed> scope (new ScopedFilePermissionsObeyed());
    __user_cap_data_struct data[2]{};
    if (!readCapabilities (data))
    {
        whyNot = lastError ("capget");
        return nullptr;
    }
    if ((data[0].effective & permissionOverrides) == 0)
        return scope; // permissions are obeyed already

    data[0].effective &= ~permissionOverrides;
    if (!writeCapabilities (data))
    {
        whyNot = lastError ("capset");
        return nullptr;
    }
    scope->restore = true;
    return scope;
}

ScopedFilePermissionsObeyed::~ScopedFilePermissionsObeyed()
{
    __user_cap_data_struct data[2]{};
    if (restore && readCapabilities (data))
    {
        // Only overrides still in the permitted set are raised again. A capset failure here is
        // ignored.
        data[0].effective |= permissionOverrides & data[0].permitted;
        writeCapabilities (data);
    }
}

juce::String runInChildProcess (const std::function<juce::String()>& work)
{
    // Each process closes the end of the pipe it does not use. The parent's read then returns 0
    // once the child exits, and the read loop ends.
    int answer[2];
    if (::pipe (answer) != 0)
        return lastError ("pipe");

    const auto child = ::fork();
    if (child < 0)
        return lastError ("fork");

    if (child == 0)
    {
        ::close (answer[0]);
        const auto text = work();
        const auto* bytes = text.toRawUTF8();
        // Loops until every byte is written, because write may write fewer bytes than asked. A
        // failed write ends the child with exit code 4, which the parent reports as no answer.
        for (size_t done = 0, size = std::strlen (bytes); done < size;)
        {
            const auto count = ::write (answer[1], bytes + done, size - done);
            if (count <= 0)
                ::_exit (4);
            done += (size_t)count;
        }
        ::_exit (0); // no exit handlers: they belong to the parent
    }

    ::close (answer[1]);
    juce::MemoryBlock text;
    char buffer[1024];
    // EINTR retries the read. Any other read error stops reading and keeps what has arrived so
    // far.
    for (ssize_t count; (count = ::read (answer[0], buffer, sizeof (buffer))) != 0;)
    {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        text.append (buffer, (size_t)count);
    }
    ::close (answer[0]);

    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A child killed by a signal is reported with exit code -1 and the raw wait status.
    if (!WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return "the child gave no answer (exit code " + juce::String (WIFEXITED (status) ? WEXITSTATUS (status) : -1) +
               ", wait status " + juce::String (status) + ")";
    // The answer goes through bytesName, so bytes that are not UTF-8 reach the caller exactly as
    // written.
    return bytesName (std::string (static_cast<const char*> (text.getData()), text.getSize()));
}

bool limitFileSize (size_t maxFileBytes)
{
    rlimit limit{};
    if (::getrlimit (RLIMIT_FSIZE, &limit) != 0)
        return false;
    // A maxFileBytes of 0 raises the soft limit back to the hard limit. Ignoring SIGXFSZ makes an
    // over-limit write return an error instead of killing the process.
    limit.rlim_cur = maxFileBytes == 0 ? limit.rlim_max : (rlim_t)maxFileBytes;
    return ::setrlimit (RLIMIT_FSIZE, &limit) == 0 && ::signal (SIGXFSZ, SIG_IGN) != SIG_ERR;
}

juce::String runUnderFileSizeLimit (size_t maxFileBytes, const std::function<juce::String()>& work)
{
    // If the limit cannot be set, the work never runs, and the setrlimit error text becomes the
    // child's answer.
    return runInChildProcess ([&] { return limitFileSize (maxFileBytes) ? work() : lastError ("setrlimit"); });
}

namespace
{
const passwd* nobodyEntry()
{
    // getpwnam returns static storage that later calls overwrite, so callers copy uid or gid out
    // at once.
    return ::getpwnam ("nobody");
}
} // namespace

uid_t nobodyUser()
{
    const auto* entry = nobodyEntry();
    return entry != nullptr ? entry->pw_uid : (uid_t)-1;
}

gid_t nobodyGroup()
{
    const auto* entry = nobodyEntry();
    return entry != nullptr ? entry->pw_gid : (gid_t)-1;
}

// whyNot must be empty on entry, because the result is whyNot.isEmpty().
bool canBecomeNobody (juce::String& whyNot)
{
    if (nobodyEntry() == nullptr)
        whyNot = "no user nobody";
    else if (::geteuid() != 0)
        whyNot = "only root may switch to another user";
    return whyNot.isEmpty();
}

bool becomeNobody (juce::String& whyNot)
{
    if (!canBecomeNobody (whyNot))
        return false;
    // Supplementary groups and the gid are changed while still root. setuid comes last because
    // after it the process may no longer change its groups.
    if (::setgroups (0, nullptr) != 0 || ::setgid (nobodyGroup()) != 0 || ::setuid (nobodyUser()) != 0)
    {
        whyNot = lastError ("switching to nobody");
        return false;
    }
    return true;
}

juce::String bytesName (const std::string& bytes)
{
    return KVRegularFiles::nameFromBytes (bytes.data(), bytes.size());
}

juce::File rawChild (const juce::File& folder, const std::string& name)
{
    return KVRegularFiles::childOf (folder, bytesName (name));
}

// A missing or unreadable folder gives an empty vector. std::string comparison orders names by
// unsigned byte value.
std::vector<std::string> rawNamesIn (const juce::File& folder)
{
    std::vector<std::string> names;
    if (auto* dir = ::opendir (pathOf (folder)))
    {
        while (const auto* entry = ::readdir (dir))
            if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                names.emplace_back (entry->d_name);
        ::closedir (dir);
    }
    std::sort (names.begin(), names.end());
    return names;
}

void writeRaw (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // The path goes straight to open, so the name's bytes are not reinterpreted. O_TRUNC replaces
    // any existing content.
    const auto fd = ::open (pathOf (file), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0) << std::strerror (errno);
    // A single write must write every byte; a short write fails the test.
    ASSERT_EQ (::write (fd, bytes.getData(), bytes.getSize()), (ssize_t)bytes.getSize());
    ::close (fd);
}

void removeRaw (const juce::File& file)
{
    ::unlink (pathOf (file));
}

namespace
{
// missingCalls is a bitmask of ScopedFileSystemWithout::Calls. Both flags are atomic because the
// overriding calls may run on any thread.
std::atomic<int> missingCalls{0};
std::atomic<bool> crashAtRename{false};
} // namespace

void crashAtNextRename()
{
    // Nothing resets this flag, so the first rename after the call always ends the process.
    crashAtRename = true;
}

ScopedFileSystemWithout::ScopedFileSystemWithout (int calls)
{
    // Overwrites rather than adds to the mask. The destructor clears every bit, so nested scopes
    // do not restore an outer scope's bits.
    missingCalls = calls;
}

ScopedFileSystemWithout::~ScopedFileSystemWithout()
{
    missingCalls = 0;
}

void makeOlder (const juce::File& file, int seconds)
{
    // Sets both access and modification times. A negative seconds value moves them into the
    // future.
    const timespec then{std::time (nullptr) - seconds, 0};
    const timespec times[2]{then, then};
    // AT_SYMLINK_NOFOLLOW changes a link's own times instead of its target's.
    ASSERT_EQ (::utimensat (AT_FDCWD, pathOf (file), times, AT_SYMLINK_NOFOLLOW), 0) << std::strerror (errno);
}

std::unique_ptr<ScopedMount> ScopedMount::tmpfs (const juce::File& at, int kibibytes, juce::String& whyNot)
{
    if (!enterPrivateMountNamespace (whyNot))
        return nullptr;

    // The result is ignored; if the folder cannot be made, the mount call fails and reports the
    // reason.
    at.createDirectory();
    if (::mount ("tmpfs", pathOf (at), "tmpfs", MS_NOSUID | MS_NODEV, sizeOption (kibibytes).toRawUTF8()) != 0)
    {
        whyNot = lastError ("mounting a tmpfs");
        return nullptr;
    }
    return std::unique_ptr<ScopedMount> (new ScopedMount (at));
}

std::unique_ptr<ScopedMount> ScopedMount::readOnlyBind (const juce::File& folder, juce::String& whyNot)
{
    if (!enterPrivateMountNamespace (whyNot))
        return nullptr;

    // A read-only bind needs two steps: the bind itself, then a remount that applies MS_RDONLY to
    // it.
    if (::mount (pathOf (folder), pathOf (folder), nullptr, MS_BIND, nullptr) != 0)
    {
        whyNot = lastError ("bind-mounting");
        return nullptr;
    }
    std::unique_ptr<ScopedMount> mount (new ScopedMount (folder));
    if (::mount (nullptr, pathOf (folder), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    {
        whyNot = lastError ("remounting read-only");
        // Returning null destroys mount, whose destructor detaches the bind made above.
        return nullptr;
    }
    return mount;
}

ScopedMount::~ScopedMount()
{
    ::umount2 (pathOf (target), MNT_DETACH);
}

bool ScopedMount::resize (int kibibytes)
{
    // A remount keeps the files already in the tmpfs and changes only its options.
    return ::mount ("tmpfs", pathOf (target), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                    sizeOption (kibibytes).toRawUTF8()) == 0;
}

void ScopedMount::fill()
{
    const auto fd = ::open (pathOf (target.getChildFile ("filler")), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0) << std::strerror (errno);

    const std::vector<char> chunk (4096, 'f');
    // Halving the chunk from 4096 down to 1 byte fills the last free bytes as well. Each size
    // repeats until a write comes back short or fails.
    for (size_t size = chunk.size(); size > 0; size /= 2)
        while (::write (fd, chunk.data(), size) == (ssize_t)size)
        {
        }
    ::close (fd);
}
} // namespace presets_test

// Stand-ins for the C library's calls in this test program (its own definitions come before
// the library's), failing as a file system without them does.
extern "C" int renameat2 (int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    // Only calls with nonzero flags, such as a no-replace rename, fail, and then only while
    // renameWithoutReplacing is set. Everything else goes straight to the kernel through syscall,
    // bypassing the library function this definition replaces.
    if (flags != 0 && (presets_test::missingCalls & presets_test::ScopedFileSystemWithout::renameWithoutReplacing) != 0)
    {
        errno = EINVAL;
        return -1;
    }
    return (int)::syscall (SYS_renameat2, fromFolder, from, toFolder, to, flags);
}

extern "C" int rename (const char* from, const char* to) noexcept
{
    // The crash happens before any rename, so the destination keeps its old content and the source
    // is still in place. _exit skips exit handlers.
    if (presets_test::crashAtRename)
        ::_exit (presets_test::crashExitCode);
    return (int)::syscall (SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0);
}

extern "C" int link (const char* from, const char* to) noexcept
{
    // While hardLinks is set, every link fails with EPERM. Otherwise the call goes to linkat
    // relative to the working folder.
    if ((presets_test::missingCalls & presets_test::ScopedFileSystemWithout::hardLinks) != 0)
    {
        errno = EPERM;
        return -1;
    }
    return (int)::syscall (SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0);
}
