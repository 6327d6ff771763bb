#pragma once

#include "MessageGuard.h"
#include "ParameterChange.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>

// Carries learned controllers and program changes from the audio thread to the
// message thread: the audio thread queues records, this thread posts them as
// messages every 20 ms once the message thread has handled those it posted
// before, so a busy message thread never faces a growing queue.
class AutomationNotifier : public juce::Thread
{
public:
    static constexpr int capacity = 200;
    static constexpr int periodMs = 20;

    AutomationNotifier (juce::MessageListener& recipient, const juce::CriticalSection& callbackLock,
                        std::shared_ptr<MessageGuard> guard);
    ~AutomationNotifier() override;

    // Audio thread, under the callback lock. A full queue drops the record. A
    // program change takes the place of one still waiting, so only the newest
    // is ever loaded.
    void enqueueParameterChange (const ParameterChange& change);

    // Any thread, without a lock: the host is to be told the parameter's
    // current value. Requests for one parameter before the next pass merge.
    void announceToHost (int parameterIndex);

    void run() override;

    // Posts every queued record, one per hold of the callback lock.
    void flushPendingMessages();

    // Posts one announcement for each parameter asked for since the last pass.
    void postAnnouncements();

    int getPendingCount() const { return pendingCount.load(); }

private:
    void removeWaitingProgramChange();

    juce::MessageListener& recipient;
    const juce::CriticalSection& callbackLock;
    std::shared_ptr<MessageGuard> guard;
    ParameterChange pending[capacity];
    std::atomic<int> pendingCount { 0 };
    // Position of a queued program change not yet posted, or -1; under the callback lock.
    int waitingProgramChange = -1;
    // Posted messages not yet handled or discarded; shared with them, as they may outlive the notifier.
    std::shared_ptr<std::atomic<int>> messagesInFlight = std::make_shared<std::atomic<int>> (0);
    static constexpr int announceable = 64; // parameter indexes below this, one bit each
    std::atomic<std::uint64_t> announcements { 0 };
};
