#include "presets/KVPresetNames.h"

namespace
{
bool isMappedCharacter (juce::juce_wchar c)
{
    const bool isControl = c < 0x20 || (c >= 0x7f && c <= 0x9f);
    return isControl || juce::CharPointer_ASCII ("<>:\"/\\|?*").indexOf (c) >= 0;
}

juce::String withoutTrailingDotsAndSpaces (juce::String text)
{
    while (text.endsWithChar ('.') || text.endsWithChar (' '))
        text = text.dropLastCharacters (1);
    return text;
}

// Windows opens a device instead of a file for these names, whatever extension follows.
bool isDeviceName (const juce::String& base)
{
    for (const auto* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (base.equalsIgnoreCase (device))
            return true;

    if (base.length() != 4 || !(base.startsWithIgnoreCase ("COM") || base.startsWithIgnoreCase ("LPT")))
        return false;

    const auto number = base[3];
    return (number >= '0' && number <= '9') || number == 0xb9 || number == 0xb2 || number == 0xb3;
}

juce::String withoutDeviceName (const juce::String& text)
{
    const auto device = text.upToFirstOccurrenceOf (".", false, false).trimEnd();
    if (!isDeviceName (device))
        return text;
    return device + "_" + text.substring (device.length());
}

juce::String cutToLimits (const juce::String& text)
{
    const auto start = text.getCharPointer();
    auto end = start;
    int characters = 0;
    size_t bytes = 0;

    while (!end.isEmpty() && characters < maxPresetNameCharacters)
    {
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (*end);
        if (bytes > (size_t)maxPresetNameBytes)
            break;
        ++end;
        ++characters;
    }
    return juce::String (start, end);
}
} // namespace

juce::String presetStem (const juce::String& path)
{
    const auto name = path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
    const auto lastDot = name.lastIndexOfChar ('.');
    return lastDot >= 0 ? name.substring (0, lastDot) : name;
}

juce::String sanitisePresetName (const juce::String& name)
{
    const auto trimmed = name.trim();
    juce::String mapped;
    for (auto p = trimmed.getCharPointer(); !p.isEmpty(); ++p)
        mapped += isMappedCharacter (*p) ? juce::juce_wchar ('_') : *p;

    mapped = withoutTrailingDotsAndSpaces (mapped);
    if (mapped.startsWithChar ('.') || mapped.startsWithChar ('~'))
        mapped = "_" + mapped.substring (1);

    // The device rule looks at what the cut leaves ("CON" and 77 spaces then "x" is cut to
    // "CON"); the "_" it adds may take the name past the limit, and cutting that again
    // leaves the device part as it is.
    const auto cut = withoutTrailingDotsAndSpaces (cutToLimits (mapped));
    return withoutTrailingDotsAndSpaces (cutToLimits (withoutDeviceName (cut)));
}
