#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A program a test starts, with a HOME of the test's choosing (and
// XDG_CONFIG_HOME unset, since programs of this project write their settings
// under $HOME/.config), further environment variables, no input and its
// output in files. A program still running when the object goes is stopped.
class SpawnedProcess
{
public:
    // Throws when the program cannot be started.
    SpawnedProcess (const std::vector<std::string>& arguments, const std::filesystem::path& home,
                    const std::filesystem::path& outFile, const std::filesystem::path& errFile,
                    const std::map<std::string, std::string>& variables = {});
    ~SpawnedProcess();

    SpawnedProcess (const SpawnedProcess&) = delete;
    SpawnedProcess& operator= (const SpawnedProcess&) = delete;

    // Waits for the program to end; its exit code, or 128 + the signal's number.
    int wait();

    bool hasEnded();

    // Sends the program a signal, such as SIGKILL, SIGSTOP or SIGCONT; nothing once it has ended.
    void sendSignal (int signal);

    // Stops the program and returns once it has stopped (SIGCONT lets it go
    // on); false when it ended first.
    bool pause();

    // Asks the program to end (SIGTERM) and waits; after the given time it is killed.
    int stop (int milliseconds = 10000);

private:
    pid_t child = 0;
    bool ended = false;
    int exitCode = -1;
};
