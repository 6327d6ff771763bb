/*
 * Starts a thread at construction that ends the process with the stored code once a deadline
 * passes; the deadline is fixed when the thread begins. setStage may be called from the validator
 * at any time. Destruction signals, wakes and stops the thread, so a run that ends in time never
 * reaches the exit.
 */
#include "ValidationWatchdog.h"

#include <cstdlib>
#include <iostream>

ValidationWatchdog::ValidationWatchdog (double limit, juce::int64 s, int code)
    : juce::Thread ("Validation Watchdog"), limitSeconds (limit), seed (s), exitCode (code)
{
    startThread();
}

ValidationWatchdog::~ValidationWatchdog()
{
    signalThreadShouldExit();
    notify();
    stopThread (5000);
}

void ValidationWatchdog::run()
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + limitSeconds * 1000.0;
    while (! threadShouldExit())
    {
        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
        if (left <= 0.0)
        {
            std::cerr << "kiv-host: validate: FAIL: no end within the time limit of " << limitSeconds << " s; stuck in "
                      << currentStage.load() << " (seed " << seed << ")" << std::endl;
            std::cout << std::flush;
            // The stuck call cannot be unwound; the process ends here.
            std::_Exit (exitCode);
        }
        // Wakes at least every quarter second; the added 1 keeps the wait from being 0 ms.
        wait ((int) juce::jmin (left, 250.0) + 1);
    }
}
