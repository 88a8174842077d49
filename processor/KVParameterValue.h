#pragma once

#include "processor/KVParameterTable.h"

// One parameter's plain value (the value, choice index or 0/1 it holds). Patches written
// in code (the init patch, the factory presets) are constexpr lists of these over the
// table's rows, so no patch spells an id string.
struct KVParameterValue
{
    KVParameterRef parameter;
    float value = 0.0f;
};
