#pragma once

#include <juce_core/juce_core.h>

// Lets a message reach the processor only while it is alive: the processor
// closes the guard first thing in its destructor, and a message is handled
// entirely under the guard's lock, so a host that destroys the processor off
// the message thread never has a message handled on a half-destroyed object.
class MessageGuard
{
public:
    template <typename Function> void runIfOpen (Function&& function)
    {
        const juce::ScopedLock lock (mutex);
        if (open)
            function();
    }

    void close()
    {
        const juce::ScopedLock lock (mutex);
        open = false;
    }

private:
    juce::CriticalSection mutex;
    bool open = true;
};
