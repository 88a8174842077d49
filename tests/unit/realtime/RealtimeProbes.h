#pragma once

// Counters of what the current thread does inside a probed region: heap calls
// (operator new/delete, malloc/free and friends) and lock or wait calls (pthread mutexes,
// read-write locks, spin locks, condition variables, semaphores, sleeps). The program
// replaces those functions itself, so every call from any library is seen.

#include <cstdint>

namespace realtime_probe
{
struct Counts
{
    uint64_t allocations = 0;
    uint64_t deallocations = 0;
    uint64_t locks = 0;
    uint64_t waits = 0;
};

// Starts counting on this thread (other threads are never counted).
void begin();
// Stops counting and returns what happened since begin().
Counts end();
} // namespace realtime_probe
