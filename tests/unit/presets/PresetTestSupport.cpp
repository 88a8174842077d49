#include "PresetTestSupport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace presets_test
{
void makeEntry (const juce::File& at, EntryKind kind, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (at.getParentDirectory().createDirectory()) << at.getFullPathName();
    switch (kind)
    {
    case EntryKind::file:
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
        ASSERT_EQ (::mkfifo (at.getFullPathName().toRawUTF8(), 0644), 0) << std::strerror (errno);
        break;
    case EntryKind::symlink:
    {
        const auto target = at.getParentDirectory().getParentDirectory().getChildFile ("link-target.bin");
        ASSERT_TRUE (target.replaceWithData (bytes.getData(), bytes.getSize()) || bytes.isEmpty());
        ASSERT_TRUE (target.existsAsFile() || target.create());
        ASSERT_TRUE (target.createSymbolicLink (at, true));
        break;
    }
    }
}

void writeBytes (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

juce::StringArray treeOf (const juce::File& folder)
{
    juce::StringArray paths;
    for (const auto& entry :
         folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        paths.add (entry.getRelativePathFrom (folder));
    paths.sort (false);
    return paths;
}

float cutoffIn (const juce::MemoryBlock& blob)
{
    constexpr size_t cutoffOffset = 52;
    if (blob.getSize() < cutoffOffset + 4)
        return 0.0f;
    const auto bits = juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + cutoffOffset);
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

//======================================================================================
namespace
{
juce::String lastError (const char* call)
{
    return juce::String (call) + ": " + juce::String (std::strerror (errno));
}

// Mounts made from here on are seen by this thread alone and end with the process.
bool enterPrivateMountNamespace (juce::String& whyNot)
{
    static int state = 0; // 0 untried, 1 entered, -1 refused
    static juce::String reason;

    if (state == 0)
    {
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

juce::String sizeOption (int kibibytes)
{
    return "size=" + juce::String (kibibytes) + "k";
}
} // namespace

std::unique_ptr<ScopedMount> ScopedMount::tmpfs (const juce::File& at, int kibibytes, juce::String& whyNot)
{
    if (!enterPrivateMountNamespace (whyNot))
        return nullptr;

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

    if (::mount (pathOf (folder), pathOf (folder), nullptr, MS_BIND, nullptr) != 0)
    {
        whyNot = lastError ("bind-mounting");
        return nullptr;
    }
    std::unique_ptr<ScopedMount> mount (new ScopedMount (folder));
    if (::mount (nullptr, pathOf (folder), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    {
        whyNot = lastError ("remounting read-only");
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
    return ::mount ("tmpfs", pathOf (target), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                    sizeOption (kibibytes).toRawUTF8()) == 0;
}

void ScopedMount::fill()
{
    const auto fd = ::open (pathOf (target.getChildFile ("filler")), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0) << std::strerror (errno);

    const std::vector<char> chunk (4096, 'f');
    for (size_t size = chunk.size(); size > 0; size /= 2)
        while (::write (fd, chunk.data(), size) == (ssize_t)size)
        {
        }
    ::close (fd);
}
} // namespace presets_test
