/*
 * Starts a program with posix_spawnp. Its environment is the test's own without XDG_CONFIG_HOME
 * and without any variable that is given anew. Input comes from /dev/null, and output and errors
 * go to truncated files. wait, hasEnded, pause and stop reap the child through waitpid and record
 * its exit code in ended and exitCode, and after that no signal goes to its process id. The
 * destructor calls stop, so a program still running gets SIGTERM and then, after the timeout,
 * SIGKILL.
 */
#include "SpawnedProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
// Returns the strings' buffers with a terminating null, as exec expects. The pointers are only
// valid while the strings live and are unchanged.
std::vector<char*> pointersTo (std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back (s.data());
    pointers.push_back (nullptr);
    return pointers;
}

int exitCodeOf (int status)
{
    // A program ended by a signal reports 128 plus its number. For example, SIGKILL (9) gives 137.
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}
} // namespace

SpawnedProcess::SpawnedProcess (const std::vector<std::string>& arguments, const std::filesystem::path& home,
                                const std::filesystem::path& outFile, const std::filesystem::path& errFile,
                                const std::map<std::string, std::string>& variables)
{
    // HOME is always set from the argument. Any given variable takes the place of an inherited one
    // with the same name, and XDG_CONFIG_HOME is kept only when it is among the given ones.
    auto replaced = variables;
    replaced["HOME"] = home.string();
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable (*entry);
        const auto name = variable.substr (0, variable.find ('='));
        if (name != "XDG_CONFIG_HOME" && replaced.count (name) == 0)
            environment.push_back (variable);
    }
    for (const auto& [name, value] : replaced)
        environment.push_back (name + "=" + value);

    auto argumentStrings = arguments;
    auto argv = pointersTo (argumentStrings);
    auto envp = pointersTo (environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawnp searches PATH for argv[0]. It returns an error number rather than setting
    // errno.
    const int spawned = posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    if (spawned != 0)
        throw std::runtime_error ("cannot start " + arguments.front());
}

SpawnedProcess::~SpawnedProcess()
{
    stop();
}

int SpawnedProcess::wait()
{
    int status = 0;
    // An interrupted waitpid (EINTR) is retried. Any other failure means the child cannot be
    // reaped.
    while (! ended)
    {
        if (waitpid (child, &status, 0) == child)
        {
            ended = true;
            exitCode = exitCodeOf (status);
        }
        else if (errno != EINTR)
        {
            throw std::runtime_error ("lost a started process");
        }
    }
    return exitCode;
}

bool SpawnedProcess::hasEnded()
{
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so this never blocks.
    if (! ended && waitpid (child, &status, WNOHANG) == child)
    {
        ended = true;
        exitCode = exitCodeOf (status);
    }
    return ended;
}

bool SpawnedProcess::pause()
{
    if (ended)
        return false;
    // WUNTRACED makes waitpid report the stop. If the child ended instead, its exit code is
    // recorded.
    kill (child, SIGSTOP);
    int status = 0;
    for (;;)
    {
        if (waitpid (child, &status, WUNTRACED) == child)
        {
            if (WIFSTOPPED (status))
                return true;
            ended = true;
            exitCode = exitCodeOf (status);
            return false;
        }
        if (errno != EINTR)
            throw std::runtime_error ("lost a started process");
    }
}

void SpawnedProcess::sendSignal (int signal)
{
    // An ended program's number may already be another's.
    if (! ended)
        kill (child, signal);
}

int SpawnedProcess::stop (int milliseconds)
{
    if (hasEnded())
        return exitCode;
    // Polls every 10 ms until the deadline, then kills the child. wait then reaps it, so the exit
    // code is always known on return.
    kill (child, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (! hasEnded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    if (! hasEnded())
        kill (child, SIGKILL);
    return wait();
}
