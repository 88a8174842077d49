#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The draws behind the sequencer's RANDOM buttons: one whole number per step, eight draws
// per press from the one shared system generator. Tests put a seeded generator in its place.
namespace KVStepRandomizer
{
// Eight values in lowest..highest, in step order; a range of one value still draws from two.
std::array<int, 8> drawSteps (int lowest, int highest);

// While one exists, the draws come from the given generator instead of the system's.
// Message thread only, like the buttons.
class ScopedGenerator
{
public:
    explicit ScopedGenerator (juce::Random& generator);
    ~ScopedGenerator();

private:
    juce::Random* previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedGenerator)
};
} // namespace KVStepRandomizer
