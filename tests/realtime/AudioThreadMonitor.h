#pragma once

#include <cstddef>

// Counts what the current thread does while a monitor is open: heap
// allocations (through the global operator new) and mutex acquisitions (by
// interposing the C library's lock). Only this test program links it.
class AudioThreadMonitor
{
public:
    // The lock the processing road may take; its acquisitions are counted apart.
    explicit AudioThreadMonitor (const void* allowedLock);
    ~AudioThreadMonitor();

    std::size_t allocations() const;
    std::size_t allowedLockAcquisitions() const;
    std::size_t otherLockAcquisitions() const;
};
