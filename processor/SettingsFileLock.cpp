#include "SettingsFileLock.h"

namespace
{
juce::CriticalSection& threadsOfThisProcess()
{
    static juce::CriticalSection mutex;
    return mutex;
}
} // namespace

// The framework places a lock named by an absolute path at that path.
SettingsFileLock::SettingsFileLock (const juce::File& settingsFile)
    : processLock (settingsFile.getSiblingFile ("." + settingsFile.getFileName() + ".lock").getFullPathName())
{
}

SettingsFileLock::Holder::Holder (SettingsFileLock& lock)
    : owner (lock), threads (threadsOfThisProcess()), entered (lock.processLock.enter (timeoutMs))
{
}

SettingsFileLock::Holder::~Holder()
{
    if (entered)
        owner.processLock.exit();
}
