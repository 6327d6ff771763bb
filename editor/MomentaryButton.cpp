#include "MomentaryButton.h"

MomentaryButton::MomentaryButton (const juce::String& name) : juce::Button (name) {}

void MomentaryButton::clicked()
{
    if (! momentary)
        return;
    setToggleState (true, juce::dontSendNotification);
    startTimer (onTimeMs);
}

void MomentaryButton::timerCallback()
{
    stopTimer();
    setToggleState (false, juce::dontSendNotification);
    repaint();
}
