// The constructor's parameter stage: every row of the parameter table becomes its
// framework parameter object, stored at its slot and registered in host order.

#include "processor/KVParameterOrders.h"
#include "processor/KVQuorbelAudioProcessor.h"

#include <memory>

namespace
{
// Builds one framework parameter from its row, the row's kind picking the class; the default is
// the family member's own, so LFO 2 Rate (index 1) starts at 0.3. A kind outside the four gives an
// empty pointer, which registerParameter skips.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (KVParameterRef ref)
{
    const auto& row = parameterRow (ref);
    // Every parameter is created with version hint 1.
    const juce::ParameterID id{KVQuorbelAudioProcessor::parameterId (ref), 1};
    const auto name = KVQuorbelAudioProcessor::parameterName (ref);
    const auto defaultValue = row.defaultAt (ref.index);

    switch (row.kind)
    {
    case KVParameterClass::Float:
    {
        juce::NormalisableRange<float> range (row.minimum, row.maximum, row.interval);
        // Only rows that give a centre are skewed: Filter Cutoff (20 to 18000) puts 1000 at the
        // middle of the normalised range.
        if (row.skewCentre > 0.0f)
            range.setSkewForCentre (row.skewCentre);
        return std::make_unique<juce::AudioParameterFloat> (id, name, range, defaultValue);
    }

    case KVParameterClass::Int:
        return std::make_unique<juce::AudioParameterInt> (
            id, name, static_cast<int> (row.minimum), static_cast<int> (row.maximum), static_cast<int> (defaultValue));

    case KVParameterClass::Choice:
    {
        juce::StringArray texts;
        // Texts are added in list order, so the stored index is the position in the table's list.
        for (int i = 0; i < row.choices.size; ++i)
            texts.add (row.choices.texts[i]);
        return std::make_unique<juce::AudioParameterChoice> (id, name, texts, static_cast<int> (defaultValue));
    }

    case KVParameterClass::Bool:
        // A switch's default is on from 0.5, as in defaultBool.
        return std::make_unique<juce::AudioParameterBool> (id, name, defaultValue >= 0.5f);
    }

    return {};
}
} // namespace

juce::String KVQuorbelAudioProcessor::parameterId (KVParameterRef ref)
{
    return parameterIdText (ref).c_str();
}

juce::String KVQuorbelAudioProcessor::parameterName (KVParameterRef ref)
{
    return parameterNameText (ref).c_str();
}

juce::RangedAudioParameter* KVQuorbelAudioProcessor::parameterFor (KVParameterRef ref) const
{
    // A ref outside the table or past its family's count gives nullptr rather than an index past
    // the handles.
    return namesParameter (ref) ? parameterHandles[static_cast<std::size_t> (parameterSlot (ref))] : nullptr;
}

void KVQuorbelAudioProcessor::createParameters()
{
    const auto& hostOrder = KVParameterOrders::host;

    // Held here until registered, so a failed allocation part-way frees what was built.
    std::array<std::unique_ptr<juce::RangedAudioParameter>, numParameters> created;

    for (std::size_t i = 0; i < hostOrder.size(); ++i)
    {
        created[i] = makeParameter (hostOrder[i]);
        // Handles are kept by slot (row order), while creation follows host order.
        parameterHandles[static_cast<std::size_t> (parameterSlot (hostOrder[i]))] = created[i].get();
    }

    for (std::size_t i = 0; i < hostOrder.size(); ++i)
    {
        // Registration follows host order; addParameter takes ownership, so each pointer is
        // released only after it.
        registerParameter (parameterId (hostOrder[i]), created[i].get());
        created[i].release();
    }
}

void KVQuorbelAudioProcessor::registerParameter (const juce::String& id, juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return;

    // A second row with the same id would replace the earlier entry here.
    parameterMap[id.toStdString()] = parameter;
    addParameter (parameter);
}
