#pragma once

#include "MessageGuard.h"
#include "ParameterChange.h"

#include <juce_events/juce_events.h>

#include <memory>

// Carries one queued change to the processor on the message thread; it is
// handed over only while the processor's guard is open.
class ParameterChangedMessage : public juce::Message
{
public:
    ParameterChangedMessage (const ParameterChange& c, juce::MessageListener& target, std::shared_ptr<MessageGuard> g)
        : change (c), listener (target), guard (std::move (g))
    {
    }

    void messageCallback() override
    {
        guard->runIfOpen ([this] { listener.handleMessage (*this); });
    }

    const ParameterChange change;

private:
    juce::MessageListener& listener;
    std::shared_ptr<MessageGuard> guard;
};
