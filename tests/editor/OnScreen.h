#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What tests of windows on the (virtual) screen wait for and look up.
struct OnScreen
{
    // Runs the message loop until the condition holds: never for a fixed time,
    // so a loaded machine only makes the wait longer. False when it still
    // fails after a generous limit.
    static bool runUntil (const std::function<bool()>& condition, int limitMs = 20000);

    // The popup menu window that shows, if any.
    static juce::Component* findMenuWindow();
};
