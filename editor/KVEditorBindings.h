#pragma once

#include "editor/KVParameterBinding.h"

#include <optional>

// How a section binds a control where it sets it up: KV_BIND (member, {KVParam::key},
// options) or KV_BIND_ROW (member, KVParam::family, options) adds the control to the
// editor's one binding list under its member name, which becomes its component id, and
// binds it. Bind after the set-up that gives a knob its text form or its own range: binding
// shows the first value. A new knob is its member pair in the editor's header, one set-up
// block in its section (set-up, KV_BIND, KV_LABEL) and one line in the section's place
// function. A knob returns to its INIT value on a double-click when its binding says
// returnsToInit(), to another value with returnsTo (value) or through (form, value), and
// not at all otherwise.
#define KV_BIND(member, ...) bindControl (#member, member, __VA_ARGS__)
#define KV_BIND_ROW(member, ...) bindRow (#member, member, __VA_ARGS__)

namespace KVEditorBindings
{
using KVParameterBinding::Form;
using KVParameterBinding::Options;
using KVParameterBinding::Refresh;

// The pitch-envelope decay knobs turn over a position; the parameters take seconds.
extern const Form decayPosition;
// A velocity knob shows the velocity; the parameter holds the step value it stands for.
extern const Form stepVelocity;
// The pitch steps snap to whole semitones (sixtieths), not to the parameter's 0.01 grid.
extern const Form semitoneGrid;
// Switches whose store is the snapshot's own setter.
extern const Form dawSyncSwitch, burstSwitch, echoSwitch;

Options returnsTo (double doubleClick);
Options returnsToInit (Refresh refresh = Refresh::always);
Options refreshed (Refresh refresh);
Options through (const Form& form, std::optional<double> doubleClick = {});
} // namespace KVEditorBindings
