#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

// Turns change requests from any thread into a change broadcast on the
// message thread. Asking is a single atomic store, so the audio thread may
// ask without a lock or an allocation; a timer on the message thread sends
// one broadcast for any number of requests since its last tick.
class ChangeRelay : private juce::Timer
{
public:
    static constexpr int periodMs = 50;

    explicit ChangeRelay (juce::ChangeBroadcaster& broadcaster);
    ~ChangeRelay() override;

    void requestBroadcast() noexcept { pending.store (true, std::memory_order_release); }

private:
    void timerCallback() override;

    juce::ChangeBroadcaster& broadcaster;
    std::atomic<bool> pending { false };
};
