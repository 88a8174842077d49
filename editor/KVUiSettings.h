#pragma once

#include <juce_core/juce_core.h>

// The editor's settings file: "UI Settings.xml" in Korveline/ORNEX under the
// roaming application-data folder, holding only the editor's width. Several
// plug-in instances share it; the last editor closed wins. Every failure is
// silent: reading falls back to the default or the limits, a failed write
// leaves the old file (or none). Nothing locks the file against other processes.
namespace KVUiSettings
{
inline constexpr int defaultEditorWidth = 968;
inline constexpr int minEditorWidth = 880;
inline constexpr int maxEditorWidth = 3520;

inline constexpr const char* fileName = "UI Settings.xml";
inline constexpr const char* rootTag = "ORNEX_UI";
inline constexpr const char* widthAttribute = "editorWidth";

int clampEditorWidth (int width);

// The settings file, after creating its folder. An empty juce::File when there is
// no application-data folder; then nothing has been created.
juce::File getUiSettingsFile();

int loadSavedEditorWidth();

// Writes the width (clamped) through a temporary file that replaces the old one.
void saveEditorWidth (int width);

// The width stored in a settings document's text, or the default when the text
// is not a settings document.
int editorWidthFromXml (const juce::String& xmlText);
} // namespace KVUiSettings
