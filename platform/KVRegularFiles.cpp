#include "platform/KVRegularFiles.h"

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace KVRegularFiles
{
namespace
{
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
// for one of its entries while the write is under way.
juce::File temporaryFileBeside (const juce::File& target)
{
    const auto name = ".ornex-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp";
    return target.getParentDirectory().getChildFile (name);
}

// A full disk or a failing device may only show when the data leaves the cache.
bool flushToDisk (const juce::File& file)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (file);
    return true;
#else
    const ScopedDescriptor descriptor{::open (pathOf (file), O_RDONLY | O_CLOEXEC)};
    return descriptor.fd >= 0 && ::fsync (descriptor.fd) == 0;
#endif
}
} // namespace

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
        return errno == ENOENT || errno == ENOTDIR ? Kind::nothing : Kind::other;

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

bool write (const juce::File& target, const void* data, size_t numBytes)
{
    const auto kind = kindOf (target);
    if (kind != Kind::nothing && kind != Kind::regularFile)
        return false;
    if (!target.getParentDirectory().isDirectory())
        return false;

    const auto temporaryFile = temporaryFileBeside (target);

    // Deletes the temporary file when it goes, unless the rename below has taken it.
    const juce::TemporaryFile temporary (target, temporaryFile);
    {
        juce::FileOutputStream out (temporaryFile);
        if (!out.openedOk())
            return false;
        if (numBytes > 0 && !out.write (data, numBytes))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    if (!flushToDisk (temporaryFile))
        return false;

    // One rename: the target is either the old file or the new one, never a part of either.
    return temporaryFile.replaceFileIn (target);
}
} // namespace KVRegularFiles
