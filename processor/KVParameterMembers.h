#pragma once

#include "processor/KVParameterTable.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

// The value a row's snapshot member and state field hold, by the row's class: a float for Float,
// an integer for Int and Choice (the value or the choice index), a switch for Bool.
template<KVParam row>
using KVRowValue =
    std::tuple_element_t<static_cast<std::size_t> (parameterRow (row).kind), std::tuple<float, int, int, bool>>;

// The snapshot's atomic of a row: 32-bit integers, 32-bit floats, single bytes for switches.
template<KVParam row>
using KVRowAtomic = std::atomic<std::conditional_t<std::is_same_v<KVRowValue<row>, int>, int32_t, KVRowValue<row>>>;

// A consumer of the table's plain, clamped and modulated lines defines its X_plain (key, member,
// Name), X_clamped, X_modulated and X_own (the last one empty) and expands KV_PARAMETER_TABLE
// through this, so those lines need nothing more than their row. An ownLink line is a plain one
// here: only the links (KVParameterLinks.cpp) tell it apart.
#define KV_PARAMETER_BY_KIND(prefix, key, member, Name, kind) KV_PARAMETER_KIND_##kind (prefix, key, member, Name)
#define KV_PARAMETER_KIND_plain(prefix, key, member, Name) prefix##plain (key, member, Name)
#define KV_PARAMETER_KIND_clamped(prefix, key, member, Name) prefix##clamped (key, member, Name)
#define KV_PARAMETER_KIND_modulated(prefix, key, member, Name) prefix##modulated (key, member, Name)
#define KV_PARAMETER_KIND_ownLink(prefix, key, member, Name) prefix##plain (key, member, Name)
#define KV_PARAMETER_KIND_own(prefix, key, member, Name) prefix##own (key, member, Name)
