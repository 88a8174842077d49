#pragma once

#include <juce_core/juce_core.h>

#include <string>

// The names of preset files: the stem a file name stands for, and the rule that turns
// whatever a user types into a name that can be a file directly in the preset folder
// on every platform a preset may travel to.

// The bytes of a path after its last separator, up to (not including) the last "." when
// that dot lies after the separator; otherwise all of them. ".kvornexpreset" has the empty
// stem, "Kick.old.kvmoxpreset" the stem "Kick.old". The stem keeps the name's bytes as they
// are, valid UTF-8 or not, so it names the very file it came from.
juce::String presetStem (const juce::String& path);

// A name as text to show: each byte that is not part of a well-formed UTF-8 sequence (a
// file name need not be UTF-8) becomes U+FFFD; valid text stays as it is.
juce::String asValidText (const juce::String& name);

// A user preset is the file <name> + this extension in the user preset folder.
inline constexpr const char* userPresetFileExtension = ".kvornexpreset";

// The longest preset name: 80 characters, and at most as many UTF-8 bytes as leave room
// for the extension within a file name's 255 bytes.
inline constexpr int maxPresetNameCharacters = 80;
inline constexpr int maxPresetNameBytes = 255 - (int)std::char_traits<char>::length (userPresetFileExtension);

// Trims white space; maps the characters < > : " / \ | ? *, control characters, a leading
// "." (a hidden file) or "~" (the home folder to some file APIs) to "_"; removes dots and
// spaces at the end; cuts to the limits above at a character boundary, removing dots and
// spaces that the cut leaves at the end; and then turns a device name such as CON or LPT1
// before any dot into that name plus "_". Bytes that are not UTF-8 count as U+FFFD, so the
// result is valid text. An empty result means there is no usable name.
juce::String sanitisePresetName (const juce::String& name);
