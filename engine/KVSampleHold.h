#pragma once

#include "engine/KVEngineSharedState.h"

#include <array>
#include <atomic>
#include <cstdint>

// clang-format off
// Period of each tempo-synced rate in quarter notes, from "4 BAR" to "1/32",
// indexed by getSyncDivisionIndex.
inline constexpr std::array<double, 12> syncDivisionBeats {
    16.0, 8.0, 4.0, 3.0, 2.0, 1.0, 2.0 / 3.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125
};

// Where each division sits on the 0..1 rate knob (compared in 32-bit floats).
inline constexpr std::array<float, 12> syncDivisionPoints {
    0.0f, 1.0f / 7.0f, 2.0f / 7.0f, 5.0f / 14.0f, 3.0f / 7.0f, 4.0f / 7.0f,
    9.0f / 14.0f, 5.0f / 7.0f, 11.0f / 14.0f, 6.0f / 7.0f, 13.0f / 14.0f, 1.0f
};
// clang-format on

// The division nearest to a rate setting; a tie goes to the lower index.
int getSyncDivisionIndex (float rateSetting) noexcept;

// The settings one source takes for a render call (its loop switch and length are read
// after its requests, see consumeRequests).
struct KVSampleHoldSettings
{
    float rate = 0.5f; // 0..1
    bool sync = false; // tempo-synced divisions instead of 0.02..20 Hz
    float slew = 0.0f; // 0..1
};

// Steps per second: synced from the tempo (clamped to 20..400 BPM), free 0.02 x 1000^rate.
double sampleHoldRate (float rateSetting, bool sync, double bpm) noexcept;

// The one-pole coefficient of the slew (1 means no slew: the output jumps).
float sampleHoldSlewCoefficient (float slewSetting, double sampleRate) noexcept;

// Fills the loop with the newest drawn values, oldest first, ending in slot 7;
// slots the history cannot fill hold the current value.
void captureSampleHoldLoop (const std::array<float, 8>& history, int writePosition, int count, float heldValue,
                            std::array<std::atomic<float>, 8>& loop) noexcept;

// A random sample-and-hold source: draws a new value at its rate (free or synced
// to the tempo), smooths the steps with a slew, remembers its last eight values,
// and with its loop on replays the newest 8, 4, 3 or 2 captured values instead of
// drawing. Its requests, display value and loop buffer live in the shared part it is
// given (other threads reach them there); everything else is the audio thread's. It
// has no notion of which parameter feeds it.
struct KVSampleHold
{
    static constexpr int historySize = KVSampleHoldShared::loopSize;

    KVSampleHold (uint32_t initialSeed, KVSampleHoldShared& sharedPart) noexcept
        : seed (initialSeed)
        , rngState (initialSeed)
        , shared (sharedPart)
    {
    }

    uint32_t seed;
    double phase = 0.0;
    float heldValue = 0.0f;
    float slewedValue = 0.0f;
    uint32_t rngState;
    std::array<float, historySize> history{};
    int historyWritePos = 0;
    int historyCount = 0;
    int loopReadPos = 0;
    KVSampleHoldShared& shared;

    void prepare (double newSampleRate) noexcept;

    // Run-time state back to its start (the first sample takes a value), the requests
    // and the display value cleared; the random generator and the loop buffer keep
    // their values.
    void reset() noexcept;

    // Once per render call, before its first sample: this call's rate and slew.
    void setUpCall (const KVSampleHoldSettings& settings, double bpm) noexcept;

    // Consumes the capture and restart requests. The loop switch is read after the
    // capture request has been taken, so a switch turned on just before its request
    // was raised is always seen.
    template<typename LoopIsOn>
    void consumeRequests (LoopIsOn&& loopIsOn) noexcept
    {
        if (shared.captureRequest.load())
        {
            // Marked before the request is taken, so a loop replaced meanwhile waits for it.
            shared.capturing.store (true);
            if (shared.captureRequest.exchange (false) && loopIsOn())
            {
                captureSampleHoldLoop (history, historyWritePos, historyCount, heldValue, shared.loopBuffer);
                loopReadPos = 0;
            }
            shared.capturing.store (false);
        }
        if (shared.restartRequest.exchange (false))
            loopReadPos = 0;
    }

    // One sample; returns the slewed value (the patch source).
    float processSample (bool loopOn, int loopLength) noexcept
    {
        phase += phaseIncrement;
        if (phase >= 1.0)
            takeStep (loopOn, loopLength);
        slewedValue = noSlew ? heldValue : slewedValue + (heldValue - slewedValue) * slewCoefficient;
        return slewedValue;
    }

    // After the last sample of a call: what the editor's scope and LED show.
    void publishDisplayValue() noexcept { shared.displayValue.exchange (slewedValue); }

    // The loop lengths a source can replay; anything else replays all eight values.
    static int clampLoopLength (int loopLength) noexcept
    {
        return loopLength >= 1 && loopLength <= historySize ? loopLength : historySize;
    }

private:
    void takeStep (bool loopOn, int loopLength) noexcept;

    double sampleRate = 44100.0;
    double phaseIncrement = 0.0;
    float slewCoefficient = 1.0f;
    bool noSlew = true;
};
