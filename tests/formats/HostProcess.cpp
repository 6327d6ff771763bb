/*
 * Runs the built kiv-host, or any command, and collects its exit code and output. run and
 * runOnVirtualDisplay put kiv-host, and for the display the wrapper before it, ahead of the
 * caller's arguments. preloaded only builds an argument list, which the caller then hands to
 * runCommand. runCommand is where every run goes: each gets a new temporary HOME, and its standard
 * output and error go to files there that are read back once it ends.
 */
#include "HostProcess.h"

#include "FileContents.h"
#include "SpawnedProcess.h"
#include "TemporaryFolder.h"

#include <cstdlib>

HostProcess::Result HostProcess::run (const std::vector<std::string>& arguments)
{
    std::vector<std::string> command { KIV_HOST_PATH };
    command.insert (command.end(), arguments.begin(), arguments.end());
    return runCommand (command);
}

HostProcess::Result HostProcess::runOnVirtualDisplay (const std::vector<std::string>& arguments)
{
    std::vector<std::string> command { KIV_RUN_ON_OWN_DISPLAY, KIV_HOST_PATH };
    command.insert (command.end(), arguments.begin(), arguments.end());
    return runCommand (command);
}

std::vector<std::string> HostProcess::preloaded (const char* library, const std::vector<std::string>& command,
                                                 const std::vector<std::string>& variables)
{
    // Options already in the environment are kept, and an unset ASAN_OPTIONS counts as empty.
    std::string sanitizerOptions = std::getenv ("ASAN_OPTIONS") != nullptr ? std::getenv ("ASAN_OPTIONS") : "";
    // The library comes before a shared sanitizer runtime.
    sanitizerOptions += ":verify_asan_link_order=0";
    // env takes the NAME=value words before the command as variables and then runs the rest, so
    // variables must go in before the command.
    std::vector<std::string> arguments { "/usr/bin/env", std::string ("LD_PRELOAD=") + library,
                                         "ASAN_OPTIONS=" + sanitizerOptions };
    arguments.insert (arguments.end(), variables.begin(), variables.end());
    arguments.insert (arguments.end(), command.begin(), command.end());
    return arguments;
}

HostProcess::Result HostProcess::runCommand (std::vector<std::string> command)
{
    // The folder lives until this function returns, so both files are read into the result while
    // they still exist.
    const TemporaryFolder home;
    const auto outPath = home / "kiv-host.out";
    const auto errPath = home / "kiv-host.err";

    Result result;
    // Blocks until the process ends.
    result.exitCode = SpawnedProcess (command, home.path(), outPath, errPath).wait();
    result.out = FileContents::of (outPath);
    result.err = FileContents::of (errPath);
    return result;
}
