#pragma once

// A state blob to stand for a preset in tests: a fresh processor's state whose filter
// cutoff tells the preset apart, carrying the given preset name.

#include <juce_core/juce_core.h>

juce::MemoryBlock presetBlob (float cutoff, const juce::String& name = {});
