#pragma once

// A ladder filter prepared at a rate with given settings, for the filter's tests.

#include "engine/KVLadderFilter.h"

namespace laddertest
{
struct Settings
{
    double cutoff = 1000.0;
    double resonance = 0.0;
    double drive = 1.0;
    double modulation = 0.0;
};

inline KVLadderFilter preparedFilter (double sampleRate, const Settings& s)
{
    KVLadderFilter filter;
    filter.targetCutoff = s.cutoff;
    filter.targetResonance = s.resonance;
    filter.targetDrive = s.drive;
    filter.prepare (sampleRate);
    filter.cutoffModulation = s.modulation;
    return filter;
}
} // namespace laddertest
