/*
 * Cooks the parameter snapshot into the engine's settings for one block. Each atomic member is
 * loaded once and held to its table row's range through limitToRow. Macros expand the parameter
 * table into one assignment per row, chosen by the row's kind. The eight-member families, the
 * derived SEQ2 velocities, the slides and the patch cables are filled in by hand after that.
 */
#include "processor/KVEngineSettingsFromSnapshot.h"

#include <type_traits>

namespace
{
using P = KVParam;
using S = KVParameterSnapshot;

// The member's index within its family goes to limitToRow along with the row.
float in (const std::atomic<float>& member, KVParam row, int index = 0)
{
    return S::limitToRow (member.load(), row, index);
}

int in (const std::atomic<int32_t>& member, KVParam row)
{
    return S::limitToRow (member.load(), row);
}

// Booleans have no range and pass as loaded.
bool in (const std::atomic<bool>& member, KVParam)
{
    return member.load();
}

// A family of eight: every member held to the family's range.
template<typename Value, typename Atomic>
std::array<Value, 8> family (const Atomic (&members)[8], KVParam row)
{
    std::array<Value, 8> values{};
    for (int i = 0; i < 8; ++i)
    {
        // Only float families pass each member's index on; int members are limited by the row
        // alone.
        if constexpr (std::is_same_v<Value, float>)
            values[(size_t)i] = in (members[i], row, i);
        else
            values[(size_t)i] = in (members[i], row);
    }
    return values;
}
} // namespace

KVEngineSettings engineSettingsFrom (const KVParameterSnapshot& s) noexcept
{
    KVEngineSettings e;

// Plain and clamped rows are limited alike. Modulated rows go through modulatedSetting after the
// limit. Own rows produce nothing here and are set by hand below.
#define KV_COOK_plain(key, member, Name) e.key = in (s.member, P::key);
#define KV_COOK_clamped(key, member, Name) KV_COOK_plain (key, member, Name)
#define KV_COOK_modulated(key, member, Name) e.key = modulatedSetting (P::key, in (s.member, P::key));
#define KV_COOK_own(key, member, Name)
#define KV_COOK_ROW(member, Name, kind, row) KV_PARAMETER_BY_KIND (KV_COOK_, member, member, Name, kind)
#define KV_COOK_RENAMED_ROW(key, member, Name, kind, row) KV_PARAMETER_BY_KIND (KV_COOK_, key, member, Name, kind)
    KV_PARAMETER_TABLE (KV_COOK_ROW, KV_COOK_RENAMED_ROW)
#undef KV_COOK_RENAMED_ROW
#undef KV_COOK_ROW
#undef KV_COOK_own
#undef KV_COOK_modulated
#undef KV_COOK_clamped
#undef KV_COOK_plain

    e.seq1Step = family<float> (s.seq1Step, P::seq1Step);
    for (int i = 0; i < 8; ++i)
        e.seq2StepVelocity[(size_t)i] = s.getSeq2StepVelocity (i); // derived: 1..127
    e.seqProbability = family<int> (s.seqProbability, P::seqProbability);
    e.seqRatchet = family<int> (s.seqRatchet, P::seqRatchet);
    for (int i = 0; i < 8; ++i)
        e.seqSlide[(size_t)i] = s.seqSlide[i].load();

    for (int c = 0; c < numPatchCables; ++c)
    {
        e.patchCables.source[(size_t)c] = in (s.patchSource[c], P::patchSource);
        e.patchCables.destination[(size_t)c] = in (s.patchDestination[c], P::patchDestination);
        // Each amount passes its cable index c, as family members do.
        e.patchCables.amount[(size_t)c] = in (s.patchAmount[c], P::patchAmount, c);
    }

    return e;
}
