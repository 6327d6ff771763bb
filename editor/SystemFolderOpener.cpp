/*
 * Starts the opener program on a folder and keeps each process object, polling every 250 ms until
 * all have ended.
 */
#include "SystemFolderOpener.h"

#include <algorithm>

SystemFolderOpener::SystemFolderOpener() = default;

SystemFolderOpener::~SystemFolderOpener() = default;

bool SystemFolderOpener::open (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;
    auto process = std::make_unique<juce::ChildProcess>();
    if (! process->start (juce::StringArray { program, folder.getFullPathName() }, 0))
        return false;
    running.push_back (std::move (process));
    // Restarting the timer on each open only delays the next poll; the callback stops it once the
    // list is empty.
    startTimer (250);
    return true;
}

void SystemFolderOpener::timerCallback()
{
    // Asking whether a process runs collects it once it has ended.
    running.erase (std::remove_if (running.begin(), running.end(), [] (const auto& p) { return ! p->isRunning(); }),
                   running.end());
    if (running.empty())
        stopTimer();
}
