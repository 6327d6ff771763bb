#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// Turns change requests from any thread into a change broadcast on the
// message thread. Asking is a single atomic store, so the audio thread may
// ask without a lock or an allocation; a timer on the message thread sends
// one broadcast for any number of requests since its last tick.
//
// A host may destroy the plug-in on a thread of its own while the message
// thread runs timers. The framework calls a timer without its own lock held,
// so the timer is an object of its own that outlives the relay until the
// message thread deletes it, and a broadcast in progress is finished before
// the relay lets go of the broadcaster.
class ChangeRelay
{
public:
    static constexpr int periodMs = 50;

    explicit ChangeRelay (juce::ChangeBroadcaster& broadcaster);
    ~ChangeRelay();

    void requestBroadcast() noexcept { ticker->pending.store (true, std::memory_order_release); }

private:
    class Ticker : public juce::Timer
    {
    public:
        explicit Ticker (juce::ChangeBroadcaster& b) : broadcaster (&b) {}
        ~Ticker() override { stopTimer(); }

        void timerCallback() override;

        std::atomic<bool> pending { false };
        juce::CriticalSection lock;
        // None once the relay is gone.
        juce::ChangeBroadcaster* broadcaster;
    };

    std::shared_ptr<Ticker> ticker;

    JUCE_DECLARE_NON_COPYABLE (ChangeRelay)
};
