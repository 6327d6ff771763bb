#include "MomentaryButton.h"

#include <cmath>

MomentaryButton::MomentaryButton (const juce::String& name) : juce::Button (name) {}

void MomentaryButton::clicked()
{
    if (! momentary)
        return;
    setToggleState (true, juce::dontSendNotification);
    lastClickMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (onTimeMs);
}

void MomentaryButton::timerCallback()
{
    // The framework's timers can call up to a tenth of a second early, and a
    // restart while one runs may not take; every click still shows for the
    // whole time.
    const int remainingMs = (int) std::ceil (lastClickMs + onTimeMs - juce::Time::getMillisecondCounterHiRes());
    if (remainingMs > 0)
    {
        startTimer (remainingMs);
        return;
    }
    stopTimer();
    setToggleState (false, juce::dontSendNotification);
    repaint();
}
