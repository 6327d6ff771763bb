/*
 * A background thread, every periodMs, posts the queued parameter changes as messages while the
 * shared in-flight counter reads zero. It then posts one announcement per requested parameter bit.
 * The audio thread fills a fixed array under the callback lock. Flushing takes that lock once per
 * record, so the two interleave only between records.
 */
#include "AutomationNotifier.h"

#include "ParameterChangedMessage.h"

#include <algorithm>

AutomationNotifier::AutomationNotifier (juce::MessageListener& r, const juce::CriticalSection& lock,
                                        std::shared_ptr<MessageGuard> g)
    : juce::Thread ("Midi Controller Notifications"), recipient (r), callbackLock (lock), guard (std::move (g))
{
}

AutomationNotifier::~AutomationNotifier()
{
    // The loop waits interruptibly and checks for exit while flushing, so it
    // always finishes well within this time; it is never killed.
    stopThread (10000);
}

void AutomationNotifier::enqueueParameterChange (const ParameterChange& change)
{
    // The waiting program change is removed before the capacity check, so a newer one still enters
    // a full queue when an older one was waiting.
    if (change.isProgramChange && waitingProgramChange >= 0)
        removeWaitingProgramChange();

    const int count = pendingCount.load (std::memory_order_relaxed);
    if (count >= capacity)
        return;
    pending[count] = change;
    if (change.isProgramChange)
        waitingProgramChange = count;
    pendingCount.store (count + 1, std::memory_order_release);
}

void AutomationNotifier::removeWaitingProgramChange()
{
    // The records after it keep their order; at most the queue's length is moved.
    const int count = pendingCount.load (std::memory_order_relaxed);
    // With count 5 and a program change waiting at 2, records 3 and 4 move to positions 2 and 3,
    // and count becomes 4.
    std::copy (pending + waitingProgramChange + 1, pending + count, pending + waitingProgramChange);
    pendingCount.store (count - 1, std::memory_order_release);
    waitingProgramChange = -1;
}

void AutomationNotifier::announceToHost (int parameterIndex)
{
    // Indexes outside 0 to 63 are dropped, since the shift would overflow the 64-bit mask.
    if (parameterIndex >= 0 && parameterIndex < announceable)
        announcements.fetch_or (std::uint64_t { 1 } << parameterIndex, std::memory_order_release);
}

void AutomationNotifier::run()
{
    while (! threadShouldExit())
    {
        if (pendingCount.load (std::memory_order_acquire) > 0 && messagesInFlight->load() == 0)
            flushPendingMessages();
        postAnnouncements();
        wait (periodMs);
    }
}

void AutomationNotifier::postAnnouncements()
{
    // The exchange takes and clears all requests at once, so a request arriving after it waits for
    // the next pass and is not lost.
    const auto indices = announcements.exchange (0, std::memory_order_acquire);
    for (int index = 0; index < announceable; ++index)
    {
        if ((indices >> index & 1) == 0)
            continue;
        ParameterChange announcement;
        announcement.parameterIndex = index;
        announcement.isAnnouncement = true;
        recipient.postMessage (new ParameterChangedMessage (announcement, recipient, guard, messagesInFlight));
    }
}

void AutomationNotifier::flushPendingMessages()
{
    for (int i = 0;; ++i)
    {
        const juce::ScopedLock lock (callbackLock);
        // The count is reread on each pass, so records queued during the flush are posted too.
        // Exiting part way through discards the rest.
        if (i >= pendingCount.load (std::memory_order_relaxed) || threadShouldExit())
        {
            pendingCount.store (0, std::memory_order_relaxed);
            waitingProgramChange = -1;
            return;
        }
        // Once posted, a program change no longer waits: a newer one queues behind it.
        if (i == waitingProgramChange)
            waitingProgramChange = -1;
        recipient.postMessage (new ParameterChangedMessage (pending[i], recipient, guard, messagesInFlight));
    }
}
