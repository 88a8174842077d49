/*
 * Turns the random sample-and-hold settings into a per-sample phase increment and a one-pole slew
 * coefficient, and draws or replays the held value. setUpCall runs once per render call.
 * processSample then advances the phase and calls takeStep each time the phase reaches 1. takeStep
 * either reads the shared loop buffer or draws a new xorshift value into the eight-slot history.
 * captureSampleHoldLoop copies the newest part of that history into the loop buffer.
 */
#include "engine/KVSampleHold.h"
#include "engine/KVEngineMath.h"

#include <algorithm>
#include <cmath>

// Scans for the nearest point; the strict "<" keeps the lower index on a tie. For example, 0.2 is
// 0.057 from 1/7 and 0.086 from 2/7, so index 1 wins.
int getSyncDivisionIndex (float rateSetting) noexcept
{
    const float x = clampFinite (rateSetting, 0.0f, 1.0f, 0.0f);
    int best = 0;
    float bestDistance = std::abs (x - syncDivisionPoints[0]);
    for (size_t i = 1; i < syncDivisionPoints.size(); ++i)
    {
        const float distance = std::abs (x - syncDivisionPoints[i]);
        if (distance < bestDistance)
        {
            best = (int)i;
            bestDistance = distance;
        }
    }
    return best;
}

double sampleHoldRate (float rateSetting, bool sync, double bpm) noexcept
{
    const float x = clampFinite (rateSetting, 0.0f, 1.0f, 0.0f);
    if (sync)
    {
        // The period is 60 / bpm seconds per beat times the division's beats. At 120 BPM and index
        // 5 (one beat) that is 0.5 s, so 2 steps per second.
        const double period =
            60.0 / clampTempo (bpm, 20.0, 400.0) * syncDivisionBeats[(size_t)getSyncDivisionIndex (x)];
        return 1.0 / std::max (period, 0.000001);
    }
    // Free rates run from 0.02 Hz at 0 to 20 Hz at 1; at 0.5 this gives about 0.63 Hz.
    return 0.02 * std::pow (1000.0, (double)x);
}

float sampleHoldSlewCoefficient (float slewSetting, double sampleRate) noexcept
{
    const float s = std::isnan (slewSetting) ? 0.0f : slewSetting;
    // NaN counts as 0. Any negative or near-zero setting gives 1, so the output jumps.
    if (s < 0.0f || std::min (s, 1.0f) <= 0.0001f)
        return 1.0f;
    // The time constant runs from 1.5 ms up to 1.8 s at a setting of 1.
    const double seconds = 0.0015 * std::pow (1200.0, (double)std::min (s, 1.0f));
    return (float)(1.0 - std::exp (-1.0 / (seconds * safeSampleRate (sampleRate))));
}

void captureSampleHoldLoop (const std::array<float, 8>& history, int writePosition, int count, float heldValue,
                            std::array<std::atomic<float>, 8>& loop) noexcept
{
    for (auto& slot : loop)
        slot.store (heldValue);

    // With count 2 and writePosition 5, slot 6 takes history[3] and slot 7 takes history[4]. Slots
    // 0 to 5 keep heldValue.
    const int n = std::min (count, 8);
    for (int j = 0; j < n; ++j)
        loop[(size_t)(8 - n + j)].store (history[(size_t)wrapIndex ((int64_t)writePosition - n + j, 8)]);
}

void KVSampleHold::prepare (double newSampleRate) noexcept
{
    sampleRate = safeSampleRate (newSampleRate);
}

void KVSampleHold::reset() noexcept
{
    // At 1, the first processSample after a reset reaches the threshold and takes a value at once.
    phase = 1.0;
    heldValue = 0.0f;
    slewedValue = 0.0f;
    shared.displayValue.exchange (0.0f);
    history.fill (0.0f);
    historyWritePos = 0;
    historyCount = 0;
    loopReadPos = 0;
    shared.captureRequest.exchange (false);
    shared.restartRequest.exchange (false);
}

void KVSampleHold::setUpCall (const KVSampleHoldSettings& settings, double bpm) noexcept
{
    phaseIncrement = sampleHoldRate (settings.rate, settings.sync, bpm) / sampleRate;
    slewCoefficient = sampleHoldSlewCoefficient (settings.slew, sampleRate);
    noSlew = slewCoefficient >= 0.9999f;
}

void KVSampleHold::takeStep (bool loopOn, int loopLength) noexcept
{
    // Keeps the overshoot past 1, so steps stay on the rate's grid; for example, 1.03 becomes
    // 0.03.
    phase -= std::floor (phase);

    if (loopOn)
    {
        // The newest L captured values, oldest first; the read position may hold
        // anything, so it is wrapped into the window before it is used.
        const int length = clampLoopLength (loopLength);
        const int i = wrapIndex (loopReadPos, length);
        const float value = shared.loopBuffer[(size_t)(historySize - length + i)].load();
        heldValue = clampFinite (value, -1.0f, 1.0f, 0.0f);
        loopReadPos = (i + 1) % length;
        return;
    }

    // A zero state restarts from the seed instead of being stepped.
    rngState = rngState == 0 ? seed : xorshift32 (rngState);
    // Maps the low 24 bits onto -1..1: 0 gives -1 and 0xFFFFFF gives 1.
    heldValue = (float)(rngState & 0xFFFFFFu) / 16777215.0f * 2.0f - 1.0f;
    const int slot = wrapIndex (historyWritePos, historySize);
    history[(size_t)slot] = heldValue;
    historyWritePos = (slot + 1) % historySize;
    // The count saturates at historySize, so a capture knows how many slots hold drawn values.
    historyCount = std::min (historyCount + 1, historySize);
}
