#include "FuzzEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
std::string& homePath()
{
    static std::string path;
    return path;
}

void removeHome()
{
    std::error_code ignored;
    std::filesystem::remove_all (homePath(), ignored);
}
} // namespace

void FuzzEnvironment::initialise()
{
    if (! homePath().empty())
        return;

    // Under TMPDIR, so a runner can sweep up what a crashed process left behind.
    auto pattern = (std::filesystem::temp_directory_path() / "kiv-fuzz-home-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();
    homePath() = pattern;
    setenv ("HOME", pattern.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    std::atexit (removeHome);

    // Never destroyed: messages still queued at exit must find the message
    // manager alive. Held by a static so the leak checker sees it is kept.
    static auto* const juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInitialiser);
}

juce::File FuzzEnvironment::getHome()
{
    return juce::File (juce::String (homePath()));
}

void FuzzEnvironment::dispatchPendingMessages()
{
    // With one message certainly queued, a zero-length run dispatches the whole
    // queue and never sleeps waiting for more.
    juce::MessageManager::callAsync ([] {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}
