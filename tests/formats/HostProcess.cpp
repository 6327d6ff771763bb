#include "HostProcess.h"

#include "SpawnedProcess.h"
#include "TemporaryFolder.h"

#include <fstream>
#include <sstream>

namespace
{
std::string readFile (const std::filesystem::path& path)
{
    std::ifstream stream (path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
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
    std::vector<std::string> command { KIV_RUN_ON_OWN_DISPLAY, KIV_HOST_PATH };
    command.insert (command.end(), arguments.begin(), arguments.end());
    return spawn (command);
}

HostProcess::Result HostProcess::spawn (std::vector<std::string> command)
{
    const TemporaryFolder home;
    const auto outPath = home / "kiv-host.out";
    const auto errPath = home / "kiv-host.err";

    Result result;
    result.exitCode = SpawnedProcess (command, home.path(), outPath, errPath).wait();
    result.out = readFile (outPath);
    result.err = readFile (errPath);
    return result;
}
