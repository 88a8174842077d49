#pragma once

#include "processor/KVParameterSnapshot.h"

namespace juce
{
class RangedAudioParameter;
}

// How each row of the parameter table reaches its snapshot member: how a plain value (the
// value, choice index or 0/1 a parameter holds) is stored into it, and which plain value it
// stands for. The pull stores what the parameters hold, the state loader what a blob held; the
// push and the state writer read it back. One entry per KVParam, in the table's order.
struct KVParameterLink
{
    KVParam key = KVParam::count;
    // Through the member's clamping setter and the row's own rule, where it has one: the repeat,
    // burst and echo switches are held off, SEQ1's length and direction are SEQ2's too, the
    // loop lengths take a choice index. The range pairs have no setter and store as given.
    void (*store) (KVParameterSnapshot&, int index, double plainValue) = nullptr;
    float (*plainValue) (const KVParameterSnapshot&, int index) = nullptr;
};

const KVParameterLink& parameterLink (KVParam row);

// The normalised value that a plain value stands for once the parameter's range has snapped
// and clamped it (a NaN stands for the default), chosen so that the parameter gives the plain
// value back exactly wherever its range can.
float normalisedValueFor (const juce::RangedAudioParameter& parameter, float plainValue);
