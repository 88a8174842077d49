#include "platform/KVShellFolders.h"

#include <cstdlib>

namespace KVShellFolders
{
namespace
{
#if !JUCE_WINDOWS
// JUCE builds the XDG folders from HOME (or the password database when HOME is
// unset). An empty HOME would put them at the root; a relative one would resolve
// against whatever the host's working folder happens to be.
bool hasUsableHome()
{
    if (const char* home = std::getenv ("HOME"))
        if (home[0] != '/')
            return false;

    const auto homeFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return isUsableBase (homeFolder) && homeFolder.isDirectory();
}
#endif

juce::File lookUp (juce::File::SpecialLocationType type)
{
#if !JUCE_WINDOWS
    if (!hasUsableHome())
        return {};
#endif

    const auto folder = juce::File::getSpecialLocation (type);
    return isUsableBase (folder) ? folder : juce::File();
}
} // namespace

bool isUsableBase (const juce::File& folder)
{
    return folder.getFullPathName().isNotEmpty() && folder.getParentDirectory() != folder;
}

juce::File getDocumentsFolder()
{
    return lookUp (juce::File::userDocumentsDirectory);
}

juce::File getRoamingAppDataFolder()
{
    return lookUp (juce::File::userApplicationDataDirectory);
}
} // namespace KVShellFolders
