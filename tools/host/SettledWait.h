#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Waits until what a plug-in does on its own threads has settled: a snapshot
// of what the host can see stays the same for a few checks in a row while no
// other thread of the process does real work. A plug-in's message thread may
// take a while on a loaded machine, so the wait is for the condition, up to a
// generous limit.
class SettledWait
{
public:
    static constexpr int checks = 4;
    static constexpr int checkMilliseconds = 100; // five periods of the plug-in's notifier
    static constexpr int limitMilliseconds = 30000;
    static constexpr double busyShare = 0.1; // of a processor, by a thread of the plug-in while the host waits

    // betweenChecks runs between two snapshots in place of a pause; it lets
    // the plug-in go on (sleeps, or plays a block and passes messages on).
    // False when nothing settled within the limit; problem then says what
    // still moved.
    static bool run (const std::function<juce::MemoryBlock()>& snapshot, const std::function<void()>& betweenChecks,
                     juce::String& problem);
};
