/*
 * Polls a condition between short runs of the message loop until it holds or a time limit passes,
 * and finds a showing desktop window named "menu"; tests use the pair to wait for popup menus to
 * open and close.
 */
#include "OnScreen.h"

bool OnScreen::runUntil (const std::function<bool()>& condition, int limitMs)
{
    // The condition is checked before any dispatch, so one already true returns at once.
    const auto end = juce::Time::getMillisecondCounterHiRes() + limitMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        // Each pass dispatches for at most 5 milliseconds, so the limit can be overrun by about
        // that much.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

juce::Component* OnScreen::findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
            return c;
    return nullptr;
}
