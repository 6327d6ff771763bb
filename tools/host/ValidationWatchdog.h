#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Ends the process when a validation runs past its time limit: a plug-in
// that hangs in a call never returns to let the validator report it. It
// prints what the validator was doing and the seed, then exits with the
// given code.
class ValidationWatchdog : private juce::Thread
{
public:
    ValidationWatchdog (double timeLimitSeconds, juce::int64 seed, int exitCode);
    ~ValidationWatchdog() override;

    // What the validator is doing now; the text must outlive the run (a literal).
    void setStage (const char* stage) { currentStage.store (stage); }

private:
    void run() override;

    const double limitSeconds;
    const juce::int64 seed;
    const int exitCode;
    std::atomic<const char*> currentStage { "starting" };
};
