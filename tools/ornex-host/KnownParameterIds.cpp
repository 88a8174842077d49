/*
 * Builds the list of ORNEX's parameter string ids once, on the first call, in
 * KVParameterOrders::host order.
 */
#include "KnownParameterIds.h"

#include "processor/KVParameterOrders.h"

const juce::StringArray& getKnownParameterIds()
{
    static const juce::StringArray ids = []
    {
        juce::StringArray list;
        for (const auto& ref : KVParameterOrders::host)
            list.add (parameterIdText (ref).c_str());
        return list;
    }();
    return ids;
}
