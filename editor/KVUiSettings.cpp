#include "editor/KVUiSettings.h"
#include "platform/KVShellFolders.h"

namespace KVUiSettings
{
namespace
{
// The leading decimal integer of an attribute value, saturated instead of
// wrapping, so a huge number reads as huge (and clamps) rather than as a random
// in-range width. Text that does not start with a number reads as 0.
juce::int64 leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;

    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;
    constexpr juce::int64 saturation = 1'000'000'000'000LL;
    while (p.isDigit())
    {
        value = std::min (saturation, value * 10 + (juce::int64) (*p - '0'));
        ++p;
    }
    return negative ? -value : value;
}
} // namespace

int clampEditorWidth (int width)
{
    return juce::jlimit (minEditorWidth, maxEditorWidth, width);
}

juce::File getUiSettingsFile()
{
    const auto base = KVShellFolders::getRoamingAppDataFolder();
    if (base == juce::File())
        return {};

    const auto folder = base.getChildFile ("Korveline").getChildFile ("ORNEX");
    folder.createDirectory();
    return folder.getChildFile (fileName);
}

int editorWidthFromXml (const juce::String& xmlText)
{
    const auto root = juce::parseXML (xmlText);

    // getTagName + equalsIgnoreCase: hasTagName would assert on a mere case difference.
    if (root == nullptr || !root->getTagName().equalsIgnoreCase (rootTag))
        return defaultEditorWidth;

    if (!root->hasAttribute (widthAttribute))
        return defaultEditorWidth;

    const auto stored = leadingInteger (root->getStringAttribute (widthAttribute));
    return (int)juce::jlimit ((juce::int64)minEditorWidth, (juce::int64)maxEditorWidth, stored);
}

int loadSavedEditorWidth()
{
    const auto file = getUiSettingsFile();

    if (file == juce::File() || !file.existsAsFile())
        return defaultEditorWidth;

    // Parsed from text, not from the file, so a DOCTYPE cannot make the parser open other files.
    return editorWidthFromXml (file.loadFileAsString());
}

void saveEditorWidth (int width)
{
    const auto file = getUiSettingsFile();

    // Replacing a folder that happens to carry the file's name would delete it if it were empty.
    if (file == juce::File() || file.isDirectory())
        return;

    juce::XmlElement root (rootTag);
    root.setAttribute (widthAttribute, clampEditorWidth (width));

    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk())
            return;

        root.writeTo (out, juce::XmlElement::TextFormat());
        out.flush();

        if (out.getStatus().failed())
            return;
    }

    temporary.overwriteTargetFileWithTemporary();
}
} // namespace KVUiSettings
