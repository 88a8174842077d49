// The host side's own X connection. JUCE declares its X11 windowing only with X11's headers,
// whose macros clash with JUCE's names, so this file includes nothing else.

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace e2e
{
const void* hostXDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}
} // namespace e2e
