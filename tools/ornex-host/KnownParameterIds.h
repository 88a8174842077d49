#pragma once

#include <juce_core/juce_core.h>

// The string ids of ORNEX's parameters, read from the plug-in's own code when the host
// is built. A VST3 host sees only a number per parameter (a hash of the string id), so
// this list is how ornex-host shows ORNEX's ids; other plug-ins show numbers.
const juce::StringArray& getKnownParameterIds();
