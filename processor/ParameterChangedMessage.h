#pragma once

#include "ParameterChange.h"

#include <juce_events/juce_events.h>

// Carries one queued change to the processor on the message thread.
class ParameterChangedMessage : public juce::Message
{
public:
    explicit ParameterChangedMessage (const ParameterChange& c) : change (c) {}

    const ParameterChange change;
};
