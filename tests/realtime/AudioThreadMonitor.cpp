/*
 * Counts heap allocations and mutex locks that the current thread makes while a monitor is open,
 * by replacing the global operator new and interposing pthread_mutex_lock. Both hooks bump one
 * thread-local Counters, and only while its open flag is set. The constructor resets and opens it,
 * the destructor closes it, and the accessors read it.
 */
#include "AudioThreadMonitor.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
struct Counters
{
    bool open = false;
    const void* allowedLock = nullptr;
    std::size_t allocations = 0;
    std::size_t allowedLocks = 0;
    std::size_t otherLocks = 0;
};

thread_local Counters counters;

void countAllocation()
{
    if (counters.open)
        ++counters.allocations;
}
} // namespace

AudioThreadMonitor::AudioThreadMonitor (const void* allowedLock)
{
    // Resetting here means each monitor starts at zero; a second monitor opened on the same thread
    // would reset the first one's counts.
    counters = Counters {};
    counters.allowedLock = allowedLock;
    counters.open = true;
}

AudioThreadMonitor::~AudioThreadMonitor()
{
    counters.open = false;
}

std::size_t AudioThreadMonitor::allocations() const
{
    return counters.allocations;
}

std::size_t AudioThreadMonitor::allowedLockAcquisitions() const
{
    return counters.allowedLocks;
}

std::size_t AudioThreadMonitor::otherLockAcquisitions() const
{
    return counters.otherLocks;
}

void* operator new (std::size_t size)
{
    countAllocation();
    // A zero-byte request still gets its own non-null block, and a null from malloc becomes
    // bad_alloc, as operator new requires.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // Looked up once, on the first lock: RTLD_NEXT finds the C library's own function behind this
    // one.
    static const auto realLock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (counters.open)
        ++(static_cast<const void*> (mutex) == counters.allowedLock ? counters.allowedLocks : counters.otherLocks);
    return realLock (mutex);
}
