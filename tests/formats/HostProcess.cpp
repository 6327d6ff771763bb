#include "HostProcess.h"

#include "TemporaryFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace
{
std::string readFile (const std::filesystem::path& path)
{
    std::ifstream stream (path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The test's own environment with HOME replaced and XDG_CONFIG_HOME removed.
std::vector<std::string> environmentWithHome (const std::filesystem::path& home)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable (*entry);
        if (variable.rfind ("HOME=", 0) != 0 && variable.rfind ("XDG_CONFIG_HOME=", 0) != 0)
            result.push_back (variable);
    }
    result.push_back ("HOME=" + home.string());
    return result;
}

std::vector<char*> pointersTo (std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back (s.data());
    pointers.push_back (nullptr);
    return pointers;
}
} // namespace

HostProcess::Result HostProcess::run (const std::vector<std::string>& arguments)
{
    std::vector<std::string> command { KIV_HOST_PATH };
    command.insert (command.end(), arguments.begin(), arguments.end());
    return spawn (command);
}

HostProcess::Result HostProcess::runOnVirtualDisplay (const std::vector<std::string>& arguments)
{
    // xvfb-run -a picks a display number no other server uses.
    std::vector<std::string> command { "xvfb-run", "-a", "-s", "-screen 0 1920x1200x24", KIV_HOST_PATH };
    command.insert (command.end(), arguments.begin(), arguments.end());
    return spawn (command);
}

HostProcess::Result HostProcess::spawn (std::vector<std::string> command)
{
    const TemporaryFolder home;
    const auto outPath = home / "kiv-host.out";
    const auto errPath = home / "kiv-host.err";

    auto environment = environmentWithHome (home.path());
    auto argv = pointersTo (command);
    auto envp = pointersTo (environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    pid_t child = 0;
    const int spawned = posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    if (spawned != 0)
        throw std::runtime_error ("cannot start " + command[0]);

    int status = 0;
    while (waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error ("lost the kiv-host process");

    Result result;
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    result.out = readFile (outPath);
    result.err = readFile (errPath);
    return result;
}
