#pragma once

#include <chrono>
#include <map>
#include <string>

// How much processor time each thread of this process, other than the one
// reading, has used, as the system's process table shows it.
class ProcessThreads
{
public:
    static ProcessThreads read();

    // The names of the threads that used more than the given share of one
    // processor between the earlier reading and this one; empty when none did.
    // A plug-in's message thread with messages to handle uses its share,
    // however long a loaded machine makes it wait; one that only polls its
    // queue uses almost nothing.
    std::string busySince (const ProcessThreads& earlier, double share) const;

private:
    struct Thread
    {
        std::string name;
        unsigned long long cpuNanoseconds = 0;
    };
    std::map<std::string, Thread> threads; // by thread id
    std::chrono::steady_clock::time_point readAt;
};
