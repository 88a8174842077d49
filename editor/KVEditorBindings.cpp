// The forms and options the sections bind their controls with.

#include "editor/KVEditorBindings.h"

#include "editor/KVKnobScales.h"
#include "processor/KVParameterLinks.h"

namespace KVEditorBindings
{
namespace
{
using S = KVParameterSnapshot;
} // namespace

const Form decayPosition{
    [] (const S& s, KVParameterRef ref)
    { return KVKnobScales::knobPositionFromSeconds (parameterLink (ref.row).plainValue (s, ref.index)); },
    [] (double position) { return (float)KVKnobScales::secondsFromKnobPosition (position); }, nullptr, true};

// The pull derives the same velocity back from the step value.
const Form stepVelocity{
    [] (const S& s, KVParameterRef ref) { return (double)s.getSeq2StepVelocity (ref.index); },
    [] (double velocity)
    { return KVParameterSnapshot::stepValueFromVelocity (juce::jlimit (1, 127, juce::roundToInt (velocity))); },
    [] (S& s, KVParameterRef ref, float stepValue)
    { s.setSeq2StepVelocity (ref.index, KVParameterSnapshot::stepVelocityFromValue (stepValue)); },
    true};

const Form semitoneGrid{nullptr, nullptr, nullptr, true};

// setDawSync also forgets the followed host position and asks for one sequencer restart;
// the pull after the write then sees no change, so it raises no second one.
const Form dawSyncSwitch{nullptr, nullptr, [] (S& s, KVParameterRef, float on) { s.setDawSync (on >= 0.5f); }};

// The held-off switches store the click itself; the pull that follows holds them off again.
const Form burstSwitch{nullptr, nullptr, [] (S& s, KVParameterRef, float on) { s.setTrigBurst (on >= 0.5f); }};
const Form echoSwitch{nullptr, nullptr, [] (S& s, KVParameterRef, float on) { s.setTrigEcho (on >= 0.5f); }};

Options returnsTo (double doubleClick)
{
    return {doubleClick, Refresh::always, {}};
}

Options returnsToInit (Refresh refresh)
{
    return {{}, refresh, {}, true};
}

Options refreshed (Refresh refresh)
{
    return {{}, refresh, {}};
}

Options through (const Form& form, std::optional<double> doubleClick)
{
    return {doubleClick, Refresh::always, form};
}
} // namespace KVEditorBindings
