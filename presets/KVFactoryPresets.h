#pragma once

#include "processor/KVParameterValue.h"

#include <array>
#include <cstddef>

class KVQuorbelAudioProcessor;

// A factory preset: a name and the values it sets over the common factory base. It keeps
// no state once applied; nothing records which one was chosen.
struct KVFactoryPreset
{
    const char* name = "";
    const KVParameterValue* overrides = nullptr;
    std::size_t numOverrides = 0;
};

inline constexpr int numFactoryPresets = 8;

// The eight presets in the factory box's order: preset id n (1 to 8) is element n - 1.
const std::array<KVFactoryPreset, numFactoryPresets>& getFactoryPresets();

// Applies factory preset id 1 to 8: the common base of 131 values, then the preset's own,
// each as a gestured host-visible edit, then one pull and a sequencer restart. The 42
// parameters the base leaves alone keep their values, and so do the sample-and-hold loops.
// The current preset name is cleared: the sound is no longer the user preset it named,
// so the user preset row shows no selection and SAVE asks for a name. An id outside 1 to 8
// sets the base alone and asks for no restart. Message thread only.
void applyFactoryPreset (KVQuorbelAudioProcessor& processor, int presetId);
