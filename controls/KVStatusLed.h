#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A round orange LED whose brightness is a level 0..1: halo, body and hot core
// when lit, a dark lens when not, and a specular dot in both cases. It has no
// timer or blinking of its own; the owner sets the level. Changes smaller than a
// dead band are ignored so that a steady LED does not repaint on every refresh.
class KVStatusLed : public juce::Component
{
public:
    static constexpr float deadBand = 0.004f;
    static constexpr float litThreshold = 0.01f;

    KVStatusLed() = default;

    // Clamps to 0..1; a non-finite level counts as 0.
    void setLevel (float newLevel);
    float getLevel() const noexcept { return level; }

    void paint (juce::Graphics& g) override;

private:
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVStatusLed)
};
