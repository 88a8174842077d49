#pragma once

#include "processor/KVQuorbelAudioProcessor.h"

// How each row of the parameter table reaches the processor: the typed handle that
// holds its parameter object, and the snapshot member that the pull fills and the
// push reads. One entry per KVParam, in the table's order.
struct KVParameterLink
{
    KVParam key = KVParam::count;
    juce::RangedAudioParameter* (*handle) (const KVQuorbelAudioProcessor&, int index) = nullptr;
    bool (*bindHandle) (KVQuorbelAudioProcessor&, int index, juce::RangedAudioParameter*) = nullptr;
    // Stores the parameter's plain value (the value, index or 0/1 it holds) into the
    // snapshot; null where the pull reads the parameter in a rule of its own or not at all.
    void (*pull) (KVParameterSnapshot&, int index, double plainValue) = nullptr;
    // The plain value the push hands to the parameter.
    float (*push) (const KVParameterSnapshot&, int index) = nullptr;
};

const KVParameterLink& parameterLink (KVParam row);

// The normalised value that a plain value stands for once the parameter's range has snapped
// and clamped it (a NaN stands for the default), chosen so that the parameter gives the plain
// value back exactly wherever its range can.
float normalisedValueFor (const juce::RangedAudioParameter& parameter, float plainValue);
