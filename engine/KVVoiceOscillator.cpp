#include "engine/KVVoiceOscillator.h"

#include <climits>

void KVVoiceOscillator::prepare (double rate) noexcept
{
    sampleRate = safeSampleRate (rate);
    inverseSampleRate = 1.0 / sampleRate;
    driftCoefficient = 1.0 - std::exp (-1.0 / (0.85 * sampleRate));
    // A huge (but finite) host rate must not overflow the countdown.
    driftInterval = static_cast<int> (std::fmin (std::fmax (1.0, std::trunc (0.55 * sampleRate)), INT_MAX));
    amplitudeCoefficient = 1.0 - std::exp (-1.0 / (0.04 * sampleRate));
    toneCoefficients[0] = 1.0 - std::exp (-twoPi * 260.0 / sampleRate);
    toneCoefficients[1] = 1.0 - std::exp (-twoPi * 1450.0 / sampleRate);
    toneCoefficients[2] = 1.0 - std::exp (-twoPi * 17500.0 / sampleRate);
    dcPole = std::exp (-twoPi * 7.0 / sampleRate);

    // The generator runs on across preparations, so every preparation starts elsewhere.
    mainPhase = (nextRandom() + 1.0) * 0.5;
    if (mainPhase >= 1.0)
        mainPhase -= 1.0;

    driftCountdown = driftInterval;
    driftValue = 0.0;
    mainTone = {};

    driftTarget = nextRandom();
    amplitudeValue = 1.0;
    amplitudeTarget = 1.0;
}
