// Replaces the global allocation functions and interposes the lock and wait functions
// of the C library, counting their calls on a thread while it is inside a probe.

#include "RealtimeProbes.h"

#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

// The C library's own allocator entry points, so the replacements below can forward to the real
// allocator by a direct call, with no symbol lookup needed for the allocator itself.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
    void* __libc_memalign (size_t, size_t);
}

namespace
{
// Both are thread_local, so a probe on one thread counts only that thread's calls; begin and end
// touch only the calling thread's copy.
thread_local bool probing = false;
thread_local realtime_probe::Counts counts;

// Each counter helper increments only between begin() and end() on this thread.
inline void countAllocation()
{
    if (probing)
        ++counts.allocations;
}
inline void countDeallocation()
{
    if (probing)
        ++counts.deallocations;
}
inline void countLock()
{
    if (probing)
        ++counts.locks;
}
inline void countWait()
{
    if (probing)
        ++counts.waits;
}

template<typename Function>
Function next (const char* name)
{
    // RTLD_NEXT returns the next definition of the name after this object in the search order,
    // which is the C library's, not the interposer in this file.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

// The next definition of a function, looked up on its first call: before main, gtest
// and JUCE have called every one of them, so no lookup happens while probing. The
// pointers are plain zero-initialised statics so that no initialisation order matters.
template<typename Function>
Function resolve (Function& slot, const char* name)
{
    // Looked up lazily and cached in the caller's function-local static slot.
    if (slot == nullptr)
        slot = next<Function> (name);
    return slot;
}
} // namespace

namespace realtime_probe
{
void begin()
{
    // Counts are reset before probing is switched on, so nothing from an earlier probe leaks in.
    counts = {};
    probing = true;
}

Counts end()
{
    // Probing is switched off before the counts are copied out, so nothing done while returning is
    // counted.
    probing = false;
    return counts;
}
} // namespace realtime_probe

extern "C"
{
    void* malloc (size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }
    void* calloc (size_t count, size_t size)
    {
        countAllocation();
        return __libc_calloc (count, size);
    }
    void* realloc (void* pointer, size_t size)
    {
        // A realloc counts as one allocation whatever it does, including growing, shrinking or a
        // null pointer; it never counts as a deallocation.
        countAllocation();
        return __libc_realloc (pointer, size);
    }
    void free (void* pointer)
    {
        // free of a null pointer does nothing and is not counted, the same rule the delete
        // operators keep.
        if (pointer != nullptr)
            countDeallocation();
        __libc_free (pointer);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        countLock();
        // The call is counted before the lookup, so even the first call on a thread is seen; each
        // interposer has its own cached pointer.
        static decltype (&pthread_mutex_lock) realMutexLock = nullptr;
        return resolve (realMutexLock, "pthread_mutex_lock") (mutex);
    }
    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        // A try-lock counts as a lock even when it fails to acquire the mutex.
        countLock();
        static decltype (&pthread_mutex_trylock) realMutexTryLock = nullptr;
        return resolve (realMutexTryLock, "pthread_mutex_trylock") (mutex);
    }
    int pthread_mutex_timedlock (pthread_mutex_t* mutex, const timespec* time)
    {
        countLock();
        static decltype (&pthread_mutex_timedlock) realMutexTimedLock = nullptr;
        return resolve (realMutexTimedLock, "pthread_mutex_timedlock") (mutex, time);
    }
    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        countLock();
        static decltype (&pthread_rwlock_rdlock) realReadLock = nullptr;
        return resolve (realReadLock, "pthread_rwlock_rdlock") (lock);
    }
    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        countLock();
        static decltype (&pthread_rwlock_wrlock) realWriteLock = nullptr;
        return resolve (realWriteLock, "pthread_rwlock_wrlock") (lock);
    }
    int pthread_spin_lock (pthread_spinlock_t* lock)
    {
        countLock();
        static decltype (&pthread_spin_lock) realSpinLock = nullptr;
        return resolve (realSpinLock, "pthread_spin_lock") (lock);
    }
    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        // Waits are counted on entry, whether or not the call blocks or times out.
        countWait();
        static decltype (&pthread_cond_wait) realCondWait = nullptr;
        return resolve (realCondWait, "pthread_cond_wait") (condition, mutex);
    }
    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* time)
    {
        countWait();
        static decltype (&pthread_cond_timedwait) realCondTimedWait = nullptr;
        return resolve (realCondTimedWait, "pthread_cond_timedwait") (condition, mutex, time);
    }
    int sem_wait (sem_t* semaphore)
    {
        countWait();
        static decltype (&sem_wait) realSemWait = nullptr;
        return resolve (realSemWait, "sem_wait") (semaphore);
    }
    int sem_timedwait (sem_t* semaphore, const timespec* time)
    {
        countWait();
        static decltype (&sem_timedwait) realSemTimedWait = nullptr;
        return resolve (realSemTimedWait, "sem_timedwait") (semaphore, time);
    }
    int nanosleep (const timespec* time, timespec* remaining)
    {
        // Sleeps count as waits, as do the semaphore and condition waits above.
        countWait();
        static decltype (&nanosleep) realNanoSleep = nullptr;
        return resolve (realNanoSleep, "nanosleep") (time, remaining);
    }
    int usleep (useconds_t microseconds)
    {
        countWait();
        static decltype (&usleep) realMicroSleep = nullptr;
        return resolve (realMicroSleep, "usleep") (microseconds);
    }
}

// Goes straight to __libc_malloc rather than the replaced malloc, so one new counts once, not
// twice. A size of 0 is turned into 1 so that a distinct non-null pointer comes back.
void* operator new (size_t size)
{
    countAllocation();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (size_t size)
{
    countAllocation();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// The nothrow forms return null on failure instead of throwing.
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new (size_t size, std::align_val_t alignment)
{
    countAllocation();
    // The alignment enum is converted to its numeric value for memalign.
    if (void* p = __libc_memalign ((size_t)alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (size_t size, std::align_val_t alignment)
{
    countAllocation();
    if (void* p = __libc_memalign ((size_t)alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Null is not counted, so deleting a null pointer leaves the deallocation count unchanged.
void operator delete (void* p) noexcept
{
    if (p != nullptr)
        countDeallocation();
    __libc_free (p);
}
void operator delete[] (void* p) noexcept
{
    if (p != nullptr)
        countDeallocation();
    __libc_free (p);
}
void operator delete (void* p, size_t) noexcept
{
    // The sized and aligned deletes forward to the plain forms, so each one counts exactly once
    // and all blocks go back through __libc_free.
    operator delete (p);
}
void operator delete[] (void* p, size_t) noexcept
{
    operator delete[] (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    operator delete (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    operator delete[] (p);
}
void operator delete (void* p, size_t, std::align_val_t) noexcept
{
    operator delete (p);
}
void operator delete[] (void* p, size_t, std::align_val_t) noexcept
{
    operator delete[] (p);
}
