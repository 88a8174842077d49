#include "platform/KVRegularFiles.h"

#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace KVRegularFiles
{
namespace
{
constexpr const char* temporaryPrefix = ".ornex-";
constexpr const char* temporarySuffix = ".tmp";
constexpr const char* claimSuffix = ".claim";

std::string_view bytesOf (const juce::String& text)
{
    return text.toRawUTF8();
}

// Where a path's last separator stands, as a byte offset.
size_t lastSeparatorIn (std::string_view path)
{
    return path.rfind ((char)juce::File::getSeparatorChar());
}

// The folder a path lies in, cut at the last separator's byte.
juce::File folderOf (const juce::File& file)
{
    const auto path = bytesOf (file.getFullPathName());
    const auto last = lastSeparatorIn (path);
    if (last == std::string_view::npos)
        return {};
    return juce::File::createFileWithoutCheckingPath (nameFromBytes (path.data(), juce::jmax ((size_t)1, last)));
}

#if !JUCE_WINDOWS
struct ScopedDescriptor
{
    int fd = -1;
    ~ScopedDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
};

const char* pathOf (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}
#endif

// Hidden and without the target's extension, so a folder listing never takes the file
// for one of its entries while the write is under way. Two writers (threads or hosts) get
// different names; a clash is still caught by the exclusive create.
juce::File temporaryFileBeside (const juce::File& target)
{
    const auto name =
        juce::String (temporaryPrefix) + juce::String::toHexString (juce::Random().nextInt64()) + temporarySuffix;
    return childOf (folderOf (target), name);
}

bool isTemporaryFileName (const juce::String& name)
{
    const auto bytes = bytesOf (name);
    const std::string_view prefix (temporaryPrefix);
    if (bytes.substr (0, prefix.size()) != prefix)
        return false;

    for (const std::string_view suffix : {temporarySuffix, claimSuffix})
    {
        if (bytes.size() <= prefix.size() + suffix.size() || bytes.substr (bytes.size() - suffix.size()) != suffix)
            continue;
        const auto middle = bytes.substr (prefix.size(), bytes.size() - prefix.size() - suffix.size());
        return middle.find_first_not_of ("0123456789abcdef") == std::string_view::npos;
    }
    return false;
}
} // namespace

juce::String nameFromBytes (const char* bytes, size_t numBytes)
{
    // The range constructor copies the bytes as they are; the others decode and re-measure.
    if (numBytes == 0)
        return {};
    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + numBytes));
}

size_t byteLength (const juce::String& name)
{
    return bytesOf (name).size();
}

bool sameBytes (const juce::String& a, const juce::String& b)
{
    return bytesOf (a) == bytesOf (b);
}

juce::String fileNameOf (const juce::File& file)
{
    const auto path = bytesOf (file.getFullPathName());
    const auto last = lastSeparatorIn (path);
    const auto name = last == std::string_view::npos ? path : path.substr (last + 1);
    return nameFromBytes (name.data(), name.size());
}

bool holdsSeparator (const juce::String& name)
{
    const auto bytes = bytesOf (name);
    return bytes.find ('/') != std::string_view::npos || lastSeparatorIn (bytes) != std::string_view::npos;
}

juce::File childOf (const juce::File& folder, const juce::String& fileName)
{
    return juce::File::createFileWithoutCheckingPath (folder.getFullPathName() + juce::File::getSeparatorString() +
                                                      fileName);
}

bool hasExtension (const juce::String& fileName, const char* extension)
{
    const auto name = bytesOf (fileName);
    const std::string_view wanted (extension);
    if (name.size() <= wanted.size())
        return false;

    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; };
    const auto tail = name.substr (name.size() - wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i)
        if (lower (tail[i]) != lower (wanted[i]))
            return false;
    return true;
}

juce::uint64 fingerprint (const void* data, size_t numBytes)
{
    juce::uint64 hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < numBytes; ++i)
    {
        hash ^= static_cast<const juce::uint8*> (data)[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::vector<juce::String> namesIn (const juce::File& folder)
{
    std::vector<juce::String> names;
#if JUCE_WINDOWS
    for (const auto& entry :
         folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.push_back (entry.getFileName());
#else
    // Not JUCE's folder walk: it sizes its copy of a name by decoding it as UTF-8, which a
    // name need not be.
    auto* folderStream = ::opendir (pathOf (folder));
    if (folderStream == nullptr)
        return names;
    while (const auto* entry = ::readdir (folderStream))
    {
        const std::string_view name (entry->d_name);
        if (name != "." && name != "..")
            names.push_back (nameFromBytes (name.data(), name.size()));
    }
    ::closedir (folderStream);
#endif
    return names;
}

Kind kindOf (const juce::File& file)
{
#if JUCE_WINDOWS
    if (file.isSymbolicLink())
        return Kind::other;
    if (!file.exists())
        return Kind::nothing;
    return file.isDirectory() ? Kind::directory : Kind::regularFile;
#else
    if (file.getFullPathName().isEmpty())
        return Kind::nothing;

    struct stat info;
    if (::lstat (pathOf (file), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::nothing : Kind::unknown;

    if (S_ISREG (info.st_mode))
        return Kind::regularFile;
    return S_ISDIR (info.st_mode) ? Kind::directory : Kind::other;
#endif
}

ReadResult read (const juce::File& file, size_t maxBytes)
{
    using Status = ReadResult::Status;
    ReadResult result;

    // Checked before opening: opening a device or a FIFO can already do something.
    switch (kindOf (file))
    {
    case Kind::nothing:
        result.status = Status::missing;
        return result;
    case Kind::directory:
    case Kind::other:
        result.status = Status::notRegular;
        return result;
    case Kind::unknown:
        result.status = Status::unreadable;
        return result;
    case Kind::regularFile:
        break;
    }

#if JUCE_WINDOWS
    if (file.getSize() > (juce::int64)maxBytes)
    {
        result.status = Status::tooLarge;
        return result;
    }
    result.status = file.loadFileAsData (result.bytes) ? Status::ok : Status::unreadable;
    return result;
#else
    // Something else may have taken the name since the check: no link is followed and a
    // FIFO does not block the open, and the descriptor's own type decides.
    const ScopedDescriptor descriptor{::open (pathOf (file), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (descriptor.fd < 0)
    {
        result.status = errno == ENOENT ? Status::missing : errno == ELOOP ? Status::notRegular : Status::unreadable;
        return result;
    }

    struct stat info;
    if (::fstat (descriptor.fd, &info) != 0)
        return result;
    if (!S_ISREG (info.st_mode))
    {
        result.status = Status::notRegular;
        return result;
    }
    if ((juce::uint64)info.st_size > maxBytes)
    {
        result.status = Status::tooLarge;
        return result;
    }

    // Read to the end rather than to the size seen, which another writer may change.
    char buffer[4096];
    for (;;)
    {
        const auto count = ::read (descriptor.fd, buffer, sizeof (buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return result;
        if (count == 0)
            break;
        if (result.bytes.getSize() + (size_t)count > maxBytes)
        {
            result.status = Status::tooLarge;
            result.bytes.reset();
            return result;
        }
        result.bytes.append (buffer, (size_t)count);
    }

    result.status = Status::ok;
    return result;
#endif
}

#if JUCE_WINDOWS
namespace
{
WriteResult writeTemporary (const juce::File& temporaryFile, const void* data, size_t numBytes)
{
    {
        juce::FileOutputStream out (temporaryFile);
        if (!out.openedOk())
            return WriteResult::failed;
        if (numBytes > 0 && !out.write (data, numBytes))
            return WriteResult::failed;
        out.flush();
        if (out.getStatus().failed())
            return WriteResult::failed;
    }
    // The stream does not notice a write cut short; the size on the disk does.
    return temporaryFile.getSize() == (juce::int64)numBytes ? WriteResult::written : WriteResult::failed;
}

WriteResult publish (const juce::File& temporaryFile, const juce::File& target, IfTaken ifTaken)
{
    if (ifTaken == IfTaken::replace)
        return temporaryFile.replaceFileIn (target) ? WriteResult::written : WriteResult::failed;

    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (::MoveFileExW (temporaryFile.getFullPathName().toWideCharPointer(),
                       target.getFullPathName().toWideCharPointer(), MOVEFILE_WRITE_THROUGH))
        return WriteResult::written;
    const auto error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? WriteResult::nameTaken : WriteResult::failed;
}
} // namespace

WriteResult write (const juce::File& target, const void* data, size_t numBytes, IfTaken ifTaken)
{
    const auto kind = kindOf (target);
    if (kind != Kind::nothing && ifTaken == IfTaken::refuse)
        return WriteResult::nameTaken;
    if (kind != Kind::nothing && (kind != Kind::regularFile || !target.hasWriteAccess()))
        return WriteResult::failed;
    if (!folderOf (target).isDirectory())
        return WriteResult::failed;

    const auto temporaryFile = temporaryFileBeside (target);
    const juce::TemporaryFile temporary (target, temporaryFile); // deleted unless published
    const auto result = writeTemporary (temporaryFile, data, numBytes);
    return result == WriteResult::written ? publish (temporaryFile, target, ifTaken) : result;
}
#else
namespace
{
// Creates the temporary file exclusively (never opening one that another writer made).
int createTemporary (const juce::File& target, mode_t mode, juce::File& temporaryFile)
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        temporaryFile = temporaryFileBeside (target);
        const auto fd = ::open (pathOf (temporaryFile), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Every byte, counted: a file-size limit or a quota cuts a write short without an error,
// and only the next write fails. The size the file has then is checked as well.
bool writeAll (int fd, const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);
    for (size_t done = 0; done < numBytes;)
    {
        const auto count = ::write (fd, bytes + done, numBytes - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += (size_t)count;
    }

    struct stat info;
    return ::fstat (fd, &info) == 0 && (juce::uint64)info.st_size == (juce::uint64)numBytes;
}

// The owner first: changing it may clear mode bits. Only root may give a file away, so
// elsewhere the replacement stays the writer's own (with the old group where the writer is
// in it). A file system without permissions (FAT) refuses it all, which costs nothing there.
void takeOwnerAndPermissions (int fd, const struct stat& replaced)
{
    if (::fchown (fd, replaced.st_uid, replaced.st_gid) != 0)
        ::fchown (fd, (uid_t)-1, replaced.st_gid);
    ::fchmod (fd, replaced.st_mode & 0777);
}

WriteResult renamed (const juce::File& temporaryFile, const juce::File& target)
{
    return ::rename (pathOf (temporaryFile), pathOf (target)) == 0 ? WriteResult::written : WriteResult::failed;
}

// Where neither call exists: a hidden claim named after the target, which every writer of
// this code takes with an exclusive create before it looks at the name and renames, so two
// of them never both publish. A claim stands only beside the target, never under its name,
// so a writer that dies here leaves no empty preset, only the claim; that goes once it is
// stale, as temporary files do.
juce::File claimFor (const juce::File& target)
{
    const auto name = fileNameOf (target);
    const auto print = fingerprint (name.toRawUTF8(), byteLength (name));
    return childOf (folderOf (target),
                    juce::String (temporaryPrefix) + juce::String::toHexString ((juce::int64)print) + claimSuffix);
}

// Another writer lets its claim go within moments; a claim still there after the wait is
// one a crashed writer left, and the save fails until a listing removes it.
bool takeClaim (const juce::File& claim)
{
    constexpr int attempts = 2000;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        const ScopedDescriptor taken{
            ::open (pathOf (claim), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
        if (taken.fd >= 0)
            return true;
        if (errno != EEXIST)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return false;
}

WriteResult publishUnderClaim (const juce::File& temporaryFile, const juce::File& target)
{
    const auto claim = claimFor (target);
    if (!takeClaim (claim))
        return WriteResult::failed;

    auto result = WriteResult::failed;
    struct stat info;
    if (::lstat (pathOf (target), &info) == 0)
        result = WriteResult::nameTaken;
    else if (errno == ENOENT)
        result = renamed (temporaryFile, target);

    ::unlink (pathOf (claim));
    return result;
}

// A rename would replace a file that another writer published meanwhile; these calls
// publish only under a free name. File systems differ in which of them they support.
WriteResult publishUnderFreeName (const juce::File& temporaryFile, const juce::File& target)
{
    const auto from = pathOf (temporaryFile), to = pathOf (target);

    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return WriteResult::written;
    if (errno == EEXIST)
        return WriteResult::nameTaken;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return WriteResult::failed;

    if (::link (from, to) == 0)
    {
        ::unlink (from);
        return WriteResult::written;
    }
    if (errno == EEXIST)
        return WriteResult::nameTaken;
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
        return WriteResult::failed;

    return publishUnderClaim (temporaryFile, target);
}

// The bytes, then the old file's owner and permissions, then the disk: a full disk or a
// failing device may only show when the data leaves the cache, and some file systems
// report a failed write-back only when the file is closed.
bool writeTemporary (ScopedDescriptor& descriptor, const void* data, size_t numBytes, const struct stat* replaced)
{
    bool ok = writeAll (descriptor.fd, data, numBytes);
    if (ok && replaced != nullptr)
        takeOwnerAndPermissions (descriptor.fd, *replaced);
    ok = ok && ::fsync (descriptor.fd) == 0;

    const auto fd = std::exchange (descriptor.fd, -1);
    return ::close (fd) == 0 && ok;
}
} // namespace

WriteResult write (const juce::File& target, const void* data, size_t numBytes, IfTaken ifTaken)
{
    if (target.getFullPathName().isEmpty() || !folderOf (target).isDirectory())
        return WriteResult::failed;

    struct stat replaced;
    const bool replacing = ::lstat (pathOf (target), &replaced) == 0;
    if (!replacing && errno != ENOENT)
        return WriteResult::failed; // the name cannot be looked at
    if (replacing && ifTaken == IfTaken::refuse)
        return WriteResult::nameTaken;
    if (replacing && !S_ISREG (replaced.st_mode))
        return WriteResult::failed;

    // The rename needs only the folder's permission; whether the file itself may be written
    // is the system's answer for this process's effective user and capabilities.
    if (replacing && ::faccessat (AT_FDCWD, pathOf (target), W_OK, AT_EACCESS) != 0)
        return WriteResult::failed;

    // A replacement stays private until it has the old file's permissions.
    juce::File temporaryFile;
    ScopedDescriptor descriptor{createTemporary (target, replacing ? 0600 : 0644, temporaryFile)};
    if (descriptor.fd < 0)
        return WriteResult::failed;

    // One rename: the target is either the old file or the new one, never a part of either.
    auto result = WriteResult::failed;
    if (writeTemporary (descriptor, data, numBytes, replacing ? &replaced : nullptr))
        result =
            ifTaken == IfTaken::refuse ? publishUnderFreeName (temporaryFile, target) : renamed (temporaryFile, target);

    if (result != WriteResult::written)
        ::unlink (pathOf (temporaryFile));
    return result;
}
#endif

void removeStaleTemporaryFiles (const juce::File& folder, juce::RelativeTime minimumAge)
{
    for (const auto& name : namesIn (folder))
    {
        if (!isTemporaryFileName (name))
            continue;
        const auto file = childOf (folder, name);
#if JUCE_WINDOWS
        if (kindOf (file) == Kind::regularFile &&
            file.getLastModificationTime() <= juce::Time::getCurrentTime() - minimumAge)
            file.deleteFile();
#else
        struct stat info;
        if (::lstat (pathOf (file), &info) == 0 && S_ISREG (info.st_mode) &&
            (double)(std::time (nullptr) - info.st_mtime) >= minimumAge.inSeconds())
            ::unlink (pathOf (file));
#endif
    }
}
} // namespace KVRegularFiles
