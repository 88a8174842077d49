#pragma once

#include "engine/KVEngineMath.h"

#include <algorithm>
#include <array>
#include <cmath>

// One delayed hit waiting in the queue.
struct KVTriggerEvent
{
    int countdown = 0; // samples until it fires, at least 1 while queued
    float eventLevel = 1.0f;
    bool active = false;
};

// A fixed queue of delayed hits (the flam's second stroke), counted down once per
// sample. A hit that finds every slot taken is dropped. It only times the hits;
// the caller sounds each one it hands out.
struct KVTriggerQueue
{
    static constexpr int numSlots = 32;
    static constexpr float minLevel = 0.02f;

    std::array<KVTriggerEvent, numSlots> events{};

    void clear() noexcept
    {
        events.fill (KVTriggerEvent{});
        numActive = 0;
    }

    // Queues a hit that fires on the `delay`-th following tick (at least the next).
    void enqueue (int delay, float level) noexcept
    {
        for (auto& e : events)
        {
            if (e.active)
                continue;
            e.countdown = std::max (1, delay);
            e.eventLevel = clampFinite (level, minLevel, 1.0f, 1.0f);
            e.active = true;
            ++numActive;
            return;
        }
    }

    // Once per sample, before anything else in it: counts every pending hit down and
    // hands each one that is due to `fire` (with its level), in slot order.
    template<typename Fire>
    void tick (Fire&& fire)
    {
        if (numActive == 0)
            return;
        for (auto& e : events)
        {
            if (!e.active)
                continue;
            if (--e.countdown <= 0)
            {
                e.active = false;
                --numActive;
                fire (e.eventLevel);
            }
        }
    }

    int numPending() const noexcept { return numActive; }

private:
    // Most samples have nothing pending; the count spares them the scan.
    int numActive = 0;
};

// The flam's delay in samples: its time plus 38.5 ms per unit of the "Flam Time"
// sum, held to 3..80 ms and at least one sample.
inline int flamDelaySamples (float flamTimeMs, float flamTimeSum, double sampleRate) noexcept
{
    const double base = clampFinite ((double)flamTimeMs, 3.0, 80.0, 18.0);
    const double sum = std::isfinite (flamTimeSum) ? (double)flamTimeSum : 0.0;
    const double ms = std::clamp (base + 38.5 * sum, 3.0, 80.0);
    return (int)std::clamp (roundHalfEven (ms * safeSampleRate (sampleRate) * 0.001), 1.0, 1.0e9);
}

inline float flamHitLevel (float flamLevel) noexcept
{
    return clampFinite (flamLevel, 0.1f, 1.0f, 0.7f);
}
