/*
 * Builds the about text from fixed lines, the plugin's version string and the domain of the maker
 * URL, and hands it to the shared themed message box with no icon.
 */
#include "editor/KVAboutBox.h"

namespace KVAboutBox
{
juce::String message()
{
    const auto copyright = juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 2026 KORVELINE"));
    // Only the domain of the maker URL is shown, not its full address.
    const auto makerDomain = juce::URL (ORNEX_MAKER_URL).getDomain();

    return juce::StringArray{"ORNEX", "Analog Percussion Synthesizer", "Version " JucePlugin_VersionString, copyright,
                             makerDomain}
        .joinIntoString ("\n");
}
} // namespace KVAboutBox

std::unique_ptr<KVDialogWindow> createAboutBox (juce::Component* openedOver)
{
    return createMessageBox (KVAboutBox::title, KVAboutBox::message(), juce::MessageBoxIconType::NoIcon, openedOver);
}
