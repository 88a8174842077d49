#pragma once

#include "engine/KVPatchBay.h"
#include "processor/KVParameterMembers.h"

#include <algorithm>
#include <array>

// A setting that modulation moves, with the range the modulated value is held to (the
// parameter's own).
struct KVModulatedSetting
{
    float value = 0.0f;
    float minimum = 0.0f, maximum = 0.0f;

    float limit (float x) const noexcept { return std::clamp (x, minimum, maximum); }
    float plus (float modulation) const noexcept { return limit (value + modulation); }
};

// A value of a row with the row's range, which modulation is held to.
constexpr KVModulatedSetting modulatedSetting (KVParam row, float value)
{
    const auto& r = parameterRow (row);
    return {value, r.minimum, r.maximum};
}

constexpr KVModulatedSetting modulatedSettingDefault (KVParam row)
{
    return modulatedSetting (row, parameterRow (row).defaultAt (0));
}

#define KV_ENGINE_SETTING_plain(key, member, Name)                                                                     \
    KVRowValue<KVParam::key> key = parameterDefault<KVRowValue<KVParam::key>> (KVParam::key);
#define KV_ENGINE_SETTING_clamped(key, member, Name) KV_ENGINE_SETTING_plain (key, member, Name)
#define KV_ENGINE_SETTING_modulated(key, member, Name) KVModulatedSetting key = modulatedSettingDefault (KVParam::key);
#define KV_ENGINE_SETTING_own(key, member, Name)
#define KV_ENGINE_SETTING_ROW(member, Name, kind, row)                                                                 \
    KV_PARAMETER_BY_KIND (KV_ENGINE_SETTING_, member, member, Name, kind)
#define KV_ENGINE_SETTING_RENAMED_ROW(key, member, Name, kind, row)                                                    \
    KV_PARAMETER_BY_KIND (KV_ENGINE_SETTING_, key, member, Name, kind)

// The parameters for one block as the engine takes them: the processor cooks it from its
// snapshot once per block, every value already held to its parameter's range, so the
// engine clamps only what modulation adds. It holds every plain, clamped and modulated row
// of the table, whether the engine reads it or not, so a new row needs no line here. A
// default-constructed one holds the single rows' defaults (the sequences and cables zeros).
// DAW sync and the sample-and-hold loop switches and lengths are not here: they travel
// with their requests (KVEngineSharedState).
struct KVEngineSettings
{
    // The table's plain, clamped and modulated rows under their keys, in the parameters'
    // units (semitones, Hz, seconds, BPM, choice indices); see KVParameterTable.h.
    KV_PARAMETER_TABLE (KV_ENGINE_SETTING_ROW, KV_ENGINE_SETTING_RENAMED_ROW)

    // Settings with a rule of their own.
    std::array<float, 8> seq1Step{};       // the pitch row, -1..1
    std::array<int, 8> seq2StepVelocity{}; // the velocity row, 1..127
    std::array<int, 8> seqProbability{};   // percent
    std::array<int, 8> seqRatchet{};       // hits per step, 1..4
    std::array<bool, 8> seqSlide{};
    KVPatchCables patchCables;
};

#undef KV_ENGINE_SETTING_RENAMED_ROW
#undef KV_ENGINE_SETTING_ROW
#undef KV_ENGINE_SETTING_own
#undef KV_ENGINE_SETTING_modulated
#undef KV_ENGINE_SETTING_clamped
#undef KV_ENGINE_SETTING_plain
