#include "ChangeRelay.h"

ChangeRelay::ChangeRelay (juce::ChangeBroadcaster& b) : ticker (std::make_shared<Ticker> (b))
{
    ticker->startTimer (periodMs);
}

ChangeRelay::~ChangeRelay()
{
    {
        const juce::ScopedLock hold (ticker->lock);
        ticker->broadcaster = nullptr;
    }
    // Deleted where its callbacks run, or with the message that was to take
    // it there when the message manager goes first.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        juce::MessageManager::callAsync ([lastOwner = std::move (ticker)] {});
}

void ChangeRelay::Ticker::timerCallback()
{
    const juce::ScopedLock hold (lock);
    if (broadcaster != nullptr && pending.exchange (false, std::memory_order_acq_rel))
        broadcaster->sendSynchronousChangeMessage();
}
