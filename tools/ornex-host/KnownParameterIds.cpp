#include "KnownParameterIds.h"

#include "processor/KVParameterTable.h"

namespace
{
// Taken from the plug-in's parameter table at compile time, in host order.
constexpr auto hostOrderIds = []
{
    std::array<KVParameterText, numParameters> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = parameterIdText (KVParameterOrders::host[i]);
    return ids;
}();
} // namespace

const juce::StringArray& getKnownParameterIds()
{
    static const juce::StringArray ids = []
    {
        juce::StringArray list;
        for (const auto& id : hostOrderIds)
            list.add (id.c_str());
        return list;
    }();
    return ids;
}
