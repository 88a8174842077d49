#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The output valve as a small picture: a wood panel with a dark recess and a
// glass window, behind which a vector valve (envelope, plates, rods, filaments)
// glows orange in proportion to glowLevel. The owner smooths the level and
// repaints; the component never changes it, animates nothing and caches no image.
class KVTubeGlowComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    KVTubeGlowComponent() = default;
    ~KVTubeGlowComponent() override;

    // Nominally 0..1; painted clamped, and a non-finite level is painted as 0.
    float glowLevel = 0.0f;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTubeGlowComponent)
};
