#pragma once

#include "controls/KVSingleClickComboBox.h"
#include "processor/KVQuorbelAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <optional>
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

// A table number as the decimal the table spells, so a knob's range is the literal's
// double and not the nearest float widened (0.01, not 0.0099999998).
double asWritten (float tableNumber);

// A control whose value is not its parameter's plain value (a knob position, a velocity),
// or whose store differs from the pull's. Every null member means "as the parameter".
struct Form
{
    double (*shown) (const KVParameterSnapshot&, KVParameterRef) = nullptr;
    float (*plain) (double controlValue) = nullptr;
    void (*store) (KVParameterSnapshot&, KVParameterRef, float plain) = nullptr;
    bool ownRange = false; // the control's set-up gives its range, not the row
};

// How the refresh treats the control: always set, left alone while pressed, a box set
// directly (not held by the single-click rule), or set by the refresh's own code.
enum class Refresh
{
    always,
    unlessPressed,
    direct,
    byHand
};

// One control that follows one parameter.
struct Binding
{
    juce::String name; // the member's name: the control's component id
    juce::Component* control = nullptr;
    juce::Slider* knob = nullptr;
    KVSingleClickComboBox* box = nullptr;
    juce::Button* button = nullptr;
    KVParameterRef parameter;
    std::optional<double> doubleClick;
    Refresh refresh = Refresh::always;
    Form form;
};

// What a list entry may give after its parameter.
struct Options
{
    std::optional<double> doubleClick;
    Refresh refresh = Refresh::always;
    Form form;
    bool doubleClickToInit = false; // the parameter's INIT value, in place of doubleClick
};

// A row's member by its index: "name[0]" is the row's first, as its component id.
juce::String rowMemberName (const char* row, int index);

// Bindings are added while the ones before them are already bound, and every bound handler
// holds its own binding by reference: the entries live in a deque, which never moves an
// entry when it grows at the end.
class List
{
public:
    const Binding& add (const juce::String& name, juce::Slider& knob, KVParameterRef parameter, Options options = {});
    const Binding& add (const juce::String& name, KVSingleClickComboBox& box, KVParameterRef parameter,
                        Options options = {});
    const Binding& add (const juce::String& name, juce::Button& button, KVParameterRef parameter, Options options = {});

    const std::deque<Binding>& all() const noexcept { return entries; }

private:
    const Binding* find (const juce::Component& control) const;
    Binding& added (const juce::String& name, juce::Component& control, KVParameterRef parameter, Options options);

    std::deque<Binding> entries;
};

// Gives the control its range and interval (and skew) or its items from the row, its first
// value from the snapshot without notification, its double-click value, and the handler
// that stores and sends each edit.
void bind (KVQuorbelAudioProcessor& processor, const Binding& binding);

// After the binding's own edit, the same plain value goes to a second parameter too, stored
// as the pull stores it.
void alsoSendTo (KVQuorbelAudioProcessor& processor, const Binding& binding, KVParameterRef second);

// Sets the control from the snapshot without notification, by its refresh rule.
void refresh (const KVParameterSnapshot& snapshot, const Binding& binding);

// The plain value the control stands for now, and what it shows for a plain value.
float plainValueOf (const Binding& binding);
double shownValue (const KVParameterSnapshot& snapshot, const Binding& binding);
} // namespace KVParameterBinding
