/*
 * Compares snapshots and thread times across calls of betweenChecks, counting rounds in a row that
 * are both unchanged and quiet until four pass, or failing at the deadline.
 */
#include "SettledWait.h"

#include "ProcessThreads.h"

bool SettledWait::run (const std::function<juce::MemoryBlock()>& snapshot, const std::function<void()>& betweenChecks,
                       juce::String& problem)
{
    auto last = snapshot();
    auto threads = ProcessThreads::read();
    std::string busy;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMilliseconds;
    for (int unchanged = 0; unchanged < checks;)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            // busy holds the last round's busy threads, so the message names them when they kept
            // the wait going.
            problem = (busy.empty() ? juce::String ("it still changes")
                                    : "threads still busy (" + juce::String (busy) + ")") +
                      " after " + juce::String (limitMilliseconds) + " ms";
            return false;
        }
        betweenChecks();
        auto next = snapshot();
        auto nextThreads = ProcessThreads::read();
        busy = nextThreads.busySince (threads, busyShare);
        threads = std::move (nextThreads);
        // Any change or busy thread resets the count, so the four quiet rounds must come in a row.
        unchanged = next == last && busy.empty() ? unchanged + 1 : 0;
        last = std::move (next);
    }
    return true;
}
