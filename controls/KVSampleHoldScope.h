#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// A dark panel plotting the last 72 outputs of the two sample-and-hold sources
// as two glowing traces (source 1 orange, source 2 yellow), oldest at the left.
// It only draws what it is fed: no timer, no scaling, no triggering of its own.
class KVSampleHoldScope : public juce::Component
{
public:
    static constexpr int historySize = 72;
    using History = std::array<float, historySize>;

    KVSampleHoldScope() = default;
    ~KVSampleHoldScope() override;

    // Appends one value to each history (clamped to -1..1; non-finite counts as 0),
    // dropping the oldest, and repaints.
    void pushValues (float a, float b);

    const History& getHistoryA() const noexcept { return historyA; }
    const History& getHistoryB() const noexcept { return historyB; }

    // Point i of the trace sits at x = plot.x + i * plot.w / 71; +1 is the plot's top, -1 its bottom.
    static juce::Path buildTracePath (const History& history, juce::Rectangle<float> plot);

    void paint (juce::Graphics& g) override;

private:
    History historyA{};
    History historyB{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSampleHoldScope)
};
