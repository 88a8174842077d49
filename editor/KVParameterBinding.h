#pragma once

#include "processor/KVQuorbelAudioProcessor.h"

#include <cmath>
#include <functional>
#include <utility>

// The one way a control's edit reaches the processor: the value goes into the snapshot
// first, so the audio thread plays it at its next block even before the host answers;
// then the parameter is set by id inside one change gesture, so the host records the
// edit as automation; setParameterById ends with the pull that brings the snapshot back
// in line with the parameters. Every handler goes through here rather than repeating
// the sequence.
namespace KVParameterBinding
{
// store receives the processor's snapshot and writes the control's value into it (through
// a clamping setter, or an exchange where the handler needs the old value).
template<typename StoreIntoSnapshot>
void storeAndSet (KVQuorbelAudioProcessor& processor, StoreIntoSnapshot&& store, const juce::String& id, float value)
{
    std::forward<StoreIntoSnapshot> (store) (processor.getSnapshot());
    processor.setParameterById (id, value);
}

inline float onOff (bool on)
{
    return on ? 1.0f : 0.0f;
}

// A switch whose new state goes into the snapshot through store (a setter, or a callable
// taking the snapshot and the state) and to its parameter as 1 or 0.
template<typename Store>
void bindSwitch (KVQuorbelAudioProcessor& processor, juce::Button& button, Store store, const juce::String& id)
{
    button.onClick = [&processor, &button, store, id]
    {
        const auto on = button.getToggleState();
        storeAndSet (
            processor, [&] (KVParameterSnapshot& snapshot) { std::invoke (store, snapshot, on); }, id, onOff (on));
    };
}

// A family member's id: prefix, the 1-based number, suffix ("patch" + 3 + "_amount").
inline juce::String familyId (const char* prefix, int number, const char* suffix = "")
{
    return juce::String (prefix) + juce::String (number) + suffix;
}

// Rounding for the controls that round halves away from zero (std::round), where
// juce::roundToInt would round them to even.
inline int roundHalfAwayFromZero (double value)
{
    if (!(value > -2.0e9 && value < 2.0e9))
        return 0; // NaN, or beyond any control's range
    return (int)std::round (value);
}
} // namespace KVParameterBinding
