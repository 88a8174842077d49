#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An on/off button drawn as a vintage panel toggle: dark bezel, hexagonal nut,
// hole and a chrome lever with a ball tip, up when on and down when off. The
// state, clicks, callback and tooltip are the base button's; hovering only
// lightens the lever. It takes no keyboard focus, so Tab skips it.
class KVMetalToggleSwitch : public juce::Button
{
public:
    KVMetalToggleSwitch();

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVMetalToggleSwitch)
};
