#include "ChangeRelay.h"

ChangeRelay::ChangeRelay (juce::ChangeBroadcaster& b) : broadcaster (b)
{
    startTimer (periodMs);
}

ChangeRelay::~ChangeRelay()
{
    stopTimer();
}

void ChangeRelay::timerCallback()
{
    if (pending.exchange (false, std::memory_order_acq_rel))
        broadcaster.sendSynchronousChangeMessage();
}
