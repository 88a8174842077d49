#pragma once

// A linear glide of a pitch offset (in semitones) back to 0 over a number of
// samples. The first value it gives is the starting offset itself, so a slide
// starts exactly at the old pitch and reaches the new one after its length.
// It models nothing but that ramp: no curve, no retargeting mid-way.
struct KVGlide
{
    float current = 0.0f;
    float step = 0.0f;
    int remaining = 0;

    // Jumps to a value with nothing in progress.
    void setImmediate (float value) noexcept
    {
        current = value;
        step = 0.0f;
        remaining = 0;
    }

    // Starts at `from` and glides to 0 over `lengthInSamples`; no length means an
    // immediate jump to 0, and a zero offset has nothing to glide.
    void start (float from, int lengthInSamples) noexcept
    {
        if (from == 0.0f || lengthInSamples <= 0)
        {
            setImmediate (0.0f);
            return;
        }
        current = from;
        remaining = lengthInSamples;
        step = -from / (float)lengthInSamples;
    }

    bool isGliding() const noexcept { return remaining > 0; }

    // This sample's value, then one step along the ramp.
    float getNextValue() noexcept
    {
        const float value = current;
        if (remaining > 0)
            current = --remaining == 0 ? 0.0f : current + step;
        return value;
    }
};
