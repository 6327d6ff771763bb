/*
 * Reads each other thread's name and processor time from /proc/self/task into a map keyed by
 * thread id, stamped with a steady clock, and compares two such readings to name the threads whose
 * processor time grew faster than a given share of the time between them.
 */
#include "ProcessThreads.h"

#include <filesystem>
#include <fstream>
#include <sys/syscall.h>
#include <unistd.h>

ProcessThreads ProcessThreads::read()
{
    namespace fs = std::filesystem;
    ProcessThreads reading;
    reading.readAt = std::chrono::steady_clock::now();
    // The reading thread's own id is skipped, so a caller that spins while it reads is never
    // reported as busy.
    const auto self = std::to_string ((long) syscall (SYS_gettid));
    std::error_code error;
    for (fs::directory_iterator it ("/proc/self/task", error), end; ! error && it != end; it.increment (error))
    {
        const auto id = it->path().filename().string();
        if (id == self)
            continue;
        Thread thread;
        std::ifstream name (it->path() / "comm");
        std::ifstream schedule (it->path() / "schedstat"); // nanoseconds on a processor first
        // A thread that ended between listing and reading fails one of the reads and is left out
        // of the reading.
        if (std::getline (name, thread.name) && schedule >> thread.cpuNanoseconds)
            reading.threads[id] = thread;
    }
    return reading;
}

std::string ProcessThreads::busySince (const ProcessThreads& earlier, double share) const
{
    const auto elapsed = std::chrono::duration<double, std::nano> (readAt - earlier.readAt).count();
    std::string busy;
    for (const auto& [id, thread] : threads)
    {
        const auto before = earlier.threads.find (id);
        // A thread absent from the earlier reading counts all of its time. Example: share 0.1 over
        // 100 ms elapsed names a thread that used more than 10 ms.
        const auto used = thread.cpuNanoseconds - (before != earlier.threads.end() ? before->second.cpuNanoseconds : 0);
        if ((double) used > share * elapsed)
            busy += (busy.empty() ? "" : ", ") + thread.name + " " + id;
    }
    return busy;
}
