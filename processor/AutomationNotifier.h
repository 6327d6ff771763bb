#pragma once

#include "MessageGuard.h"
#include "ParameterChange.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// Carries learned controllers and program changes from the audio thread to the
// message thread: the audio thread queues records, this thread posts them as
// messages every 20 ms.
class AutomationNotifier : public juce::Thread
{
public:
    static constexpr int capacity = 200;
    static constexpr int periodMs = 20;

    AutomationNotifier (juce::MessageListener& recipient, const juce::CriticalSection& callbackLock,
                        std::shared_ptr<MessageGuard> guard);
    ~AutomationNotifier() override;

    // Audio thread, under the callback lock. A full queue drops the record.
    void enqueueParameterChange (const ParameterChange& change);

    void run() override;

    // Posts every queued record, one per hold of the callback lock.
    void flushPendingMessages();

    int getPendingCount() const { return pendingCount.load(); }

private:
    juce::MessageListener& recipient;
    const juce::CriticalSection& callbackLock;
    std::shared_ptr<MessageGuard> guard;
    ParameterChange pending[capacity];
    std::atomic<int> pendingCount { 0 };
};
