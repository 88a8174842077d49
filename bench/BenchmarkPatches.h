#pragma once

#include "processor/KVQuorbelAudioProcessor.h"

// The benchmark's dense patch, shared with the test that holds the approximated math to
// the standard functions on the same patches: ratchet 4 and slide on every step, flam
// on, both sample-and-hold sources fast, and all eight cables at 0.7 to sources and
// destinations spread over the bay (audio, envelopes, S&H, gate).
inline void applyDenseBenchmarkPatch (KVQuorbelAudioProcessor& p)
{
    for (int s = 1; s <= 8; ++s)
    {
        p.setParameterById ("seq_ratchet" + juce::String (s), 4.0f);
        p.setParameterById ("seq_slide" + juce::String (s), 1.0f);
    }
    p.setParameterById ("trig_flam", 1.0f);
    p.setParameterById ("sh_rate", 1.0f);
    p.setParameterById ("sh2_rate", 1.0f);
    const int sources[8] = {17, 18, 3, 4, 7, 10, 1, 9};
    const int destinations[8] = {9, 1, 14, 10, 7, 18, 2, 13};
    for (int c = 0; c < 8; ++c)
    {
        const auto n = juce::String (c + 1);
        p.setParameterById ("patch" + n + "_source", (float)sources[c]);
        p.setParameterById ("patch" + n + "_destination", (float)destinations[c]);
        p.setParameterById ("patch" + n + "_amount", 0.7f);
    }
}

// The patch that shows the approximations' errors most: a self-oscillating, fully driven
// filter amplifies them, and the difference grows with the length of the render.
inline void applyResonantBenchmarkPatch (KVQuorbelAudioProcessor& p)
{
    p.setParameterById ("filter_resonance", 1.0f);
    p.setParameterById ("filter_drive", 4.0f);
    p.setParameterById ("filter_cutoff", 400.0f);
}
