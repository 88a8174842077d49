/*
 * Sets the fixed sans-serif face as the default, either on a given look-and-feel or on JUCE's
 * current default one.
 */
#include "controls/KVTypeface.h"

namespace KVTypeface
{
void pinDefaultSansSerif (juce::LookAndFeel& lookAndFeel)
{
    lookAndFeel.setDefaultSansSerifTypefaceName (defaultSansSerifName);
}

void pinDefaultSansSerif()
{
    pinDefaultSansSerif (juce::LookAndFeel::getDefaultLookAndFeel());
}
} // namespace KVTypeface
