#include "presets/KVPresetNames.h"
#include "platform/KVRegularFiles.h"

#include <string_view>

namespace
{
// The length of the well-formed UTF-8 sequence at a byte (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when none starts there.
size_t wellFormedSequenceAt (std::string_view bytes, size_t at)
{
    const auto byte = [&bytes] (size_t i) { return i < bytes.size() ? (juce::uint8)bytes[i] : 0; };
    const auto lead = byte (at);
    if (lead < 0x80)
        return 1;

    size_t length = 0;
    juce::uint8 low = 0x80, high = 0xbf; // the range of the byte after the lead
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    else
        return 0;

    if (byte (at + 1) < low || byte (at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte (at + i) < 0x80 || byte (at + i) > 0xbf)
            return 0;
    return length;
}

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
    const auto name = KVRegularFiles::fileNameOf (juce::File::createFileWithoutCheckingPath (path));
    const std::string_view bytes (name.toRawUTF8());
    const auto lastDot = bytes.rfind ('.');
    return lastDot == std::string_view::npos ? name : KVRegularFiles::nameFromBytes (bytes.data(), lastDot);
}

juce::String asValidText (const juce::String& name)
{
    const std::string_view bytes (name.toRawUTF8());
    juce::String text;
    size_t runStart = 0, at = 0;
    while (at < bytes.size())
    {
        if (const auto length = wellFormedSequenceAt (bytes, at); length > 0)
        {
            at += length;
            continue;
        }
        text += KVRegularFiles::nameFromBytes (bytes.data() + runStart, at - runStart);
        text += juce::juce_wchar (0xfffd);
        runStart = ++at;
    }
    if (runStart == 0)
        return name;
    return text + KVRegularFiles::nameFromBytes (bytes.data() + runStart, at - runStart);
}

juce::String sanitisePresetName (const juce::String& name)
{
    const auto trimmed = asValidText (name).trim();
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
