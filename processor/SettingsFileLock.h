#pragma once

#include <juce_core/juce_core.h>

// Keeps every other writer away from the settings file while held: other
// processes through the framework's lock between processes, on a hidden lock
// file beside the settings file, and other threads of this process through a
// mutex, since a lock between processes does not keep one process's threads
// apart (and two of its handles on one lock file would release each other).
class SettingsFileLock
{
public:
    explicit SettingsFileLock (const juce::File& settingsFile);

    class Holder
    {
    public:
        explicit Holder (SettingsFileLock& lock);
        ~Holder();

        // False when another process kept the lock for longer than a host
        // can be kept waiting.
        bool holdsProcessLock() const { return entered; }

    private:
        SettingsFileLock& owner;
        const juce::ScopedLock threads;
        bool entered;

        JUCE_DECLARE_NON_COPYABLE (Holder)
    };

    static constexpr int timeoutMs = 5000;

private:
    juce::InterProcessLock processLock;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
};
