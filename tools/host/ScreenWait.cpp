/*
 * Polls a condition while running the JUCE message loop in 20 ms slices, giving up once the
 * deadline has passed.
 */
#include "ScreenWait.h"

#include <juce_events/juce_events.h>

bool ScreenWait::until (const std::function<bool()>& condition, double timeoutSeconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;
    // The condition is tested before the deadline, so it is seen even with a zero timeout.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        pump();
    }
    return true;
}

void ScreenWait::pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
