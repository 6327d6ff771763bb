#include "HostProcess.h"

#include "FileContents.h"
#include "SpawnedProcess.h"
#include "TemporaryFolder.h"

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
    result.out = FileContents::of (outPath);
    result.err = FileContents::of (errPath);
    return result;
}
