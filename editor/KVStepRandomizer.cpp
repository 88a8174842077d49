/*
 * Draws the sequencer's eight step values from whichever generator a ScopedGenerator has put in
 * place, else the system one. Each scope puts back the one before it, so scopes nest.
 */
#include "editor/KVStepRandomizer.h"

#include <algorithm>

namespace
{
juce::Random* generatorInPlace = nullptr;

juce::Random& generator()
{
    return generatorInPlace != nullptr ? *generatorInPlace : juce::Random::getSystemRandom();
}
} // namespace

namespace KVStepRandomizer
{
std::array<int, 8> drawSteps (int lowest, int highest)
{
    auto& random = generator();
    // Both ends count: 1..127 gives 127 choices. When highest is not above lowest, there are two
    // choices: lowest or lowest + 1.
    const auto choices = std::max (highest - lowest, 1) + 1;
    std::array<int, 8> values{};
    for (auto& value : values)
        value = lowest + random.nextInt (choices);
    return values;
}

ScopedGenerator::ScopedGenerator (juce::Random& generatorToUse)
    : previous (std::exchange (generatorInPlace, &generatorToUse))
{
}

ScopedGenerator::~ScopedGenerator()
{
    generatorInPlace = previous;
}
} // namespace KVStepRandomizer
