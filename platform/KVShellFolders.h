#pragma once

#include <juce_core/juce_core.h>

// The user's shell folders that ORNEX keeps files in: Documents (user presets)
// and the roaming application-data folder (UI settings). On Linux these are the
// XDG documents folder or ~/Documents, and ~/.config.
//
// Each lookup returns an empty juce::File when no usable base folder exists
// (no home, a relative home, or a home at the file system's root). Callers must
// then create, read and write nothing: JUCE would turn an empty base plus a
// child name into a path at the root. Nothing here creates a folder.
namespace KVShellFolders
{
juce::File getDocumentsFolder();
juce::File getRoamingAppDataFolder();

// True for a folder that may serve as a base: a non-empty path that is not the root.
bool isUsableBase (const juce::File& folder);
} // namespace KVShellFolders
