#pragma once

#include "MessageGuard.h"
#include "ParameterChange.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// Carries one queued change to the processor on the message thread; it is
// handed over only while the processor's guard is open. It counts itself in
// the notifier's messages in flight until it is handled or discarded.
class ParameterChangedMessage : public juce::Message
{
public:
    ParameterChangedMessage (const ParameterChange& c, juce::MessageListener& target, std::shared_ptr<MessageGuard> g,
                             std::shared_ptr<std::atomic<int>> inFlight)
        : change (c), listener (target), guard (std::move (g)), messagesInFlight (std::move (inFlight))
    {
        ++*messagesInFlight;
    }

    ~ParameterChangedMessage() override { --*messagesInFlight; }

    void messageCallback() override
    {
        guard->runIfOpen ([this] { listener.handleMessage (*this); });
    }

    const ParameterChange change;

private:
    juce::MessageListener& listener;
    std::shared_ptr<MessageGuard> guard;
    std::shared_ptr<std::atomic<int>> messagesInFlight;
};
