/*
 * Connects sliders, single-click boxes and buttons to the processor's parameters. List records
 * each control with its parameter and options, bind gives it its range or items, first value and
 * edit handler, and refresh later sets it from the snapshot. Every edit turns the control's state
 * into a plain value with plainValueOf. storeAndSend then writes that value into the snapshot
 * through the form's store or the parameter link's store, and sets the parameter by id. Handlers
 * capture their binding by reference, so List must keep its entries in place.
 */
#include "editor/KVParameterBinding.h"

#include "processor/KVParameterLinks.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace KVParameterBinding
{
namespace
{
const KVParameterRow& rowOf (const Binding& binding)
{
    return parameterRow (binding.parameter);
}

// Choice boxes number their items from 1 (0 is no selection); whole-number boxes use the
// number itself.
int itemIdOffset (const KVParameterRow& row)
{
    // Int rows use offset 0 and every other kind uses 1, so choice 2 of a choice row is item id 3.
    return row.kind == KVParameterClass::Int ? 0 : 1;
}

int itemIdFor (const KVParameterRow& row, float plain)
{
    // The cast truncates, so a shown 2.9 in an Int row selects id 2.
    return (int)plain + itemIdOffset (row);
}

// Whole-number knobs round halves away from zero (std::round), where juce::roundToInt
// would round them to even; their interval snaps first, so only a knob without one shows it.
float wholeNumber (double value)
{
    // The negated range test also catches NaN, since every comparison with NaN is false.
    if (!(value > -2.0e9 && value < 2.0e9))
        return 0.0f; // NaN, or beyond any control's range
    // std::round sends 2.5 to 3, where roundToInt would give 2.
    return (float)std::round (value);
}

void fillFromRow (juce::ComboBox& box, const KVParameterRow& row)
{
    if (itemIdOffset (row) == 0)
    {
        // Each whole number from minimum to maximum is its own item id: a 1..16 row yields ids 1
        // to 16.
        for (auto n = (int)row.minimum; n <= (int)row.maximum; ++n)
            box.addItem (juce::String (n), n);
        return;
    }

    // The panel writes its choices in capitals.
    for (int i = 0; i < row.choices.size; ++i)
        box.addItem (juce::String (row.choices.texts[i]).toUpperCase(), i + 1);
}

using Store = void (*) (KVParameterSnapshot&, KVParameterRef, float);

// A non-null store replaces the parameter link's own. alsoSendTo passes null here, so its second
// parameter is stored the way the pull stores it.
void storeAndSend (KVQuorbelAudioProcessor& processor, KVParameterRef ref, Store store, float plain)
{
    storeAndSet (
        processor,
        [&] (KVParameterSnapshot& snapshot)
        {
            if (store != nullptr)
                store (snapshot, ref, plain);
            else
                parameterLink (ref.row).store (snapshot, ref.index, plain);
        },
        KVQuorbelAudioProcessor::parameterId (ref), plain);
}

void storeAndSend (KVQuorbelAudioProcessor& processor, const Binding& binding, float plain)
{
    storeAndSend (processor, binding.parameter, binding.form.store, plain);
}
} // namespace

double asWritten (float tableNumber)
{
    char text[32]{};
    // With no format given, to_chars writes the shortest text that reads back as the same float:
    // 0.01f gives "0.01", which strtod reads as the double 0.01. One byte is held back for the
    // terminator.
    const auto result = std::to_chars (text, text + sizeof (text) - 1, tableNumber);
    *result.ptr = 0;
    return std::strtod (text, nullptr);
}

juce::String rowMemberName (const char* row, int index)
{
    return juce::String (row) + "[" + juce::String (index) + "]";
}

Binding& List::added (const juce::String& name, juce::Component& control, KVParameterRef parameter, Options options)
{
    jassert (namesParameter (parameter));
    // A control follows one parameter, bound once.
    jassert (find (control) == nullptr);
    Binding binding;
    binding.name = name;
    binding.control = &control;
    binding.parameter = parameter;
    // doubleClickToInit overrides any explicit doubleClick. The INIT value goes through asWritten
    // so that it lands exactly on the knob's range.
    binding.doubleClick =
        options.doubleClickToInit
            ? std::optional<double> (asWritten (KVQuorbelAudioProcessor::initPatchValueOf (parameter)))
            : options.doubleClick;
    binding.refresh = options.refresh;
    binding.form = options.form;
    // Growing a deque at the end leaves earlier entries where they are, so references handed out
    // before this call stay valid.
    return entries.emplace_back (std::move (binding));
}

const Binding& List::add (const juce::String& name, juce::Slider& knob, KVParameterRef parameter, Options options)
{
    auto& binding = added (name, knob, parameter, options);
    binding.knob = &knob;
    return binding;
}

const Binding& List::add (const juce::String& name, KVSingleClickComboBox& box, KVParameterRef parameter,
                          Options options)
{
    auto& binding = added (name, box, parameter, options);
    binding.box = &box;
    return binding;
}

const Binding& List::add (const juce::String& name, juce::Button& button, KVParameterRef parameter, Options options)
{
    auto& binding = added (name, button, parameter, options);
    binding.button = &button;
    return binding;
}

// Linear search by control address; returns null for a control that was never added.
const Binding* List::find (const juce::Component& control) const
{
    for (const auto& binding : entries)
        if (binding.control == &control)
            return &binding;
    return nullptr;
}

float plainValueOf (const Binding& binding)
{
    if (binding.knob != nullptr)
    {
        const auto value = binding.knob->getValue();
        // A form's plain conversion takes over. Otherwise Int rows round to whole numbers and
        // other rows pass the value through as a float.
        if (binding.form.plain != nullptr)
            return binding.form.plain (value);
        return rowOf (binding).kind == KVParameterClass::Int ? wholeNumber (value) : (float)value;
    }

    if (binding.box != nullptr)
    {
        const auto& row = rowOf (binding);
        const auto itemId = binding.box->getSelectedId();
        // Removing the offset turns the id back into a plain number, clamped into the row. With
        // nothing selected the id is 0, so a choice row reads -1 and clamps to its minimum.
        return (float)juce::jlimit ((int)row.minimum, (int)row.maximum, itemId - itemIdOffset (row));
    }

    // A binding with neither knob nor box must have a button; on gives 1 and off gives 0.
    return onOff (binding.button->getToggleState());
}

double shownValue (const KVParameterSnapshot& snapshot, const Binding& binding)
{
    if (binding.form.shown != nullptr)
        return binding.form.shown (snapshot, binding.parameter);
    return parameterLink (binding.parameter.row).plainValue (snapshot, binding.parameter.index);
}

void bind (KVQuorbelAudioProcessor& processor, const Binding& binding)
{
    const auto& row = rowOf (binding);
    const auto& snapshot = processor.getSnapshot();
    const auto shown = shownValue (snapshot, binding);
    // The handler reads the control's state when it fires, not at bind time.
    const auto edit = [&processor, &binding] { storeAndSend (processor, binding, plainValueOf (binding)); };

    if (auto* knob = binding.knob)
    {
        // When ownRange is set, the control keeps the range its set-up gave it.
        if (!binding.form.ownRange)
        {
            knob->setRange (asWritten (row.minimum), asWritten (row.maximum), asWritten (row.interval));
            // A skew centre of 0 or below means the knob stays linear.
            if (row.skewCentre > 0.0f)
                knob->setSkewFactorFromMidPoint (asWritten (row.skewCentre));
        }

        if (binding.doubleClick.has_value())
            knob->setDoubleClickReturnValue (true, *binding.doubleClick);
        // The value is set after the range, so it is not clamped against the knob's previous
        // range.
        knob->setValue (shown, juce::dontSendNotification);
        // In the knob's own text form even when the value did not change.
        knob->updateText();
        knob->onValueChange = edit;
    }
    else if (auto* box = binding.box)
    {
        // A box whose section already filled it, such as a patch box, keeps its own items.
        if (box->getNumItems() == 0)
            fillFromRow (*box, row);
        box->setSelectedId (itemIdFor (row, (float)shown), juce::dontSendNotification);
        box->onChange = edit;
    }
    else if (auto* button = binding.button)
    {
        // Any shown value of 0.5 or above counts as on.
        button->setToggleState (shown >= 0.5, juce::dontSendNotification);
        button->onClick = edit;
    }
}

void alsoSendTo (KVQuorbelAudioProcessor& processor, const Binding& binding, KVParameterRef second)
{
    auto* box = binding.box;
    jassert (box != nullptr);
    // Wraps the box's existing handler: the copied edit runs first, then the same plain value goes
    // to the second parameter with no form store. A second call wraps again, so both extra
    // parameters receive the value.
    box->onChange = [&processor, &binding, second, ownEdit = box->onChange]
    {
        ownEdit();
        storeAndSend (processor, second, nullptr, plainValueOf (binding));
    };
}

void refresh (const KVParameterSnapshot& snapshot, const Binding& binding)
{
    // byHand controls are set by their section's own refresh code.
    if (binding.refresh == Refresh::byHand)
        return;

    const auto shown = shownValue (snapshot, binding);

    if (auto* knob = binding.knob)
    {
        // A drag in progress is never fought by the refresh.
        if (binding.refresh != Refresh::unlessPressed || !knob->isMouseButtonDown (false))
            knob->setValue (shown, juce::dontSendNotification);
    }
    else if (auto* box = binding.box)
    {
        const auto itemId = itemIdFor (rowOf (binding), (float)shown);
        // Only direct boxes bypass syncFromParameter and take the id immediately.
        if (binding.refresh == Refresh::direct)
            box->setSelectedId (itemId, juce::dontSendNotification);
        else
            box->syncFromParameter (itemId);
    }
    else if (auto* button = binding.button)
    {
        button->setToggleState (shown >= 0.5, juce::dontSendNotification);
    }
}
} // namespace KVParameterBinding
