#pragma once

#include "engine/KVEngineSettings.h"
#include "processor/KVParameterSnapshot.h"

// The engine's settings for one block from the snapshot, every value held to its
// parameter's range from the table (a NaN takes the default).
KVEngineSettings engineSettingsFrom (const KVParameterSnapshot& snapshot) noexcept;
