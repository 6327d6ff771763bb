#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

// Shows a folder in the desktop's file browser through xdg-open, started with
// its arguments as they are, without a shell, so no folder name can run a
// command. Keeps each opener until it has ended, so none is left a zombie.
class SystemFolderOpener : private juce::Timer
{
public:
    static constexpr const char* program = "xdg-open";

    SystemFolderOpener();
    ~SystemFolderOpener() override;

    // False, and nothing started, for a folder that does not exist.
    bool open (const juce::File& folder);

    int getNumRunning() const { return (int) running.size(); }

private:
    void timerCallback() override;

    std::vector<std::unique_ptr<juce::ChildProcess>> running;
};
