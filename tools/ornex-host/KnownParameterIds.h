#pragma once

#include <juce_core/juce_core.h>

// The string ids of ORNEX's parameters, in host order, from the plug-in's parameter table
// (plain data, no plug-in code). A VST3 host sees only a number per parameter (a hash of the
// string id), so this list is how ornex-host shows ORNEX's ids; other plug-ins show numbers.
const juce::StringArray& getKnownParameterIds();
