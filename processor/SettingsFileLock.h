#pragma once

#include <juce_core/juce_core.h>

// Keeps every other writer away from the settings file while held: other
// processes, other copies of the plug-in's code in this process (its formats
// loaded side by side) and other threads. The lock belongs to an open file
// description of a hidden lock file beside the settings file, so it excludes
// any other opening of that file; a mutex keeps this copy's threads in line
// without spinning on it. When the lock file cannot be opened (left by a host
// that ran as another user, or anything but a lock file of the store's own in
// its place: a link, a folder, a file of other contents), a second one stands
// in.
//
// The lock is a courtesy: every write that it guards is safe without it. So a
// lock another process keeps (a stopped host) or one the file system refuses
// (no locks over the network) never holds the caller up for more than a
// moment: the holder then reports that it holds nothing, and the caller goes
// ahead.
class SettingsFileLock
{
public:
    // How long a holder waits for a lock that stays with one holder, and in
    // all, in milliseconds.
    struct Waits
    {
        // Saving the settings file takes a millisecond or two: a lock that
        // stays with one holder far longer is held by something that will
        // not let go soon. A lock that keeps changing hands is waited for a
        // little longer. A disk busy enough can hold a save past both.
        int stalledAfterMs;
        int timeoutMs;
    };
    static constexpr Waits hostWaits { 200, 1000 };

    explicit SettingsFileLock (const juce::File& settingsFile, Waits waits = hostWaits);

    class Holder
    {
    public:
        explicit Holder (SettingsFileLock& owner);
        ~Holder();

    private:
        const juce::ScopedLock threads;
        int handle = -1;

        JUCE_DECLARE_NON_COPYABLE (Holder)
    };

private:
    const juce::File lockFiles[2];
    const Waits waits;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
};
