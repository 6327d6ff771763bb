#include "AutomationNotifier.h"

#include "ParameterChangedMessage.h"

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
    const int count = pendingCount.load (std::memory_order_relaxed);
    if (count >= capacity)
        return;
    pending[count] = change;
    pendingCount.store (count + 1, std::memory_order_release);
}

void AutomationNotifier::run()
{
    while (! threadShouldExit())
    {
        if (pendingCount.load (std::memory_order_acquire) > 0)
            flushPendingMessages();
        wait (periodMs);
    }
}

void AutomationNotifier::flushPendingMessages()
{
    for (int i = 0;; ++i)
    {
        const juce::ScopedLock lock (callbackLock);
        if (i >= pendingCount.load (std::memory_order_relaxed) || threadShouldExit())
        {
            pendingCount.store (0, std::memory_order_relaxed);
            return;
        }
        recipient.postMessage (new ParameterChangedMessage (pending[i], recipient, guard));
    }
}
