#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Waits for what a window shows, running the message loop meanwhile: a plug-in
// in this process draws and resizes only while the loop runs.
struct ScreenWait
{
    // True once the condition holds; false when the time runs out first.
    static bool until (const std::function<bool()>& condition, double timeoutSeconds);

    // Runs the loop for a short while.
    static void pump (int milliseconds = 20);
};
