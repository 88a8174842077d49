#pragma once

#include "engine/KVEngineMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The voice's gate: open while a MIDI note is held or while the trigger gate that
// hits open is running (0.42 of a sixteenth note per hit). It decides when the
// envelopes must restart and reports that to the caller, which owns the
// envelopes; it does not touch them itself. Every call that can restart them
// returns true when they must restart.
struct KVVoiceGate
{
    static constexpr double triggerGateFraction = 0.42;

    bool noteHeld = false;
    bool triggerGateOpen = false;
    bool gateActive = false;
    int triggerGateCountdown = 0;

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = safeSampleRate (newSampleRate);
        reset();
    }

    void reset() noexcept
    {
        noteHeld = false;
        triggerGateOpen = false;
        gateActive = false;
        triggerGateCountdown = 0;
    }

    // Applies the two inputs; a rising edge restarts the envelopes.
    [[nodiscard]] bool update() noexcept
    {
        if (noteHeld || triggerGateOpen)
        {
            if (gateActive)
                return false;
            gateActive = true;
            return true;
        }
        gateActive = false;
        return false;
    }

    [[nodiscard]] bool setNoteHeld (bool held) noexcept
    {
        noteHeld = held;
        return update();
    }

    // Samples the trigger gate stays open for a hit at a tempo, at least one.
    int triggerGateLength (double bpm, int division) const noexcept
    {
        const double seconds = std::clamp (division, 1, 16) * 0.25 * (60.0 / clampTempo (bpm, 20.0, 3000.0));
        const double samples = std::round (seconds * triggerGateFraction * sampleRate);
        return (int)std::clamp (samples, 1.0, (double)std::numeric_limits<int>::max() - 1.0);
    }

    // A hit: opens the trigger gate for its length, or restarts the length when it
    // is already open (which restarts the envelopes too).
    [[nodiscard]] bool openTriggerGate (double bpm, int division) noexcept
    {
        // The countdown also runs in the hit's own sample, so it starts one higher:
        // the gate is then open for exactly its length in samples.
        triggerGateCountdown = triggerGateLength (bpm, division) + 1;
        if (triggerGateOpen)
            return true;
        triggerGateOpen = true;
        return update();
    }

    [[nodiscard]] bool releaseTriggerGate() noexcept
    {
        triggerGateCountdown = 0;
        if (!triggerGateOpen)
            return false;
        triggerGateOpen = false;
        return update();
    }

    // A queued (flam) hit restarts the envelopes even under a held note.
    [[nodiscard]] bool fireQueuedHit (double bpm) noexcept
    {
        const bool wasOpen = triggerGateOpen;
        const bool wasActive = gateActive;
        const bool restart = openTriggerGate (bpm, 1);
        return restart || (!wasOpen && wasActive);
    }

    // Once per sample, after the clock and the ratchet.
    [[nodiscard]] bool tick() noexcept
    {
        if (triggerGateCountdown <= 0)
            return false;
        if (--triggerGateCountdown == 0 && triggerGateOpen)
        {
            triggerGateOpen = false;
            return update();
        }
        return false;
    }

private:
    double sampleRate = 44100.0;
};
