#pragma once

#include <string>
#include <vector>

// Runs the built kiv-host and collects what it printed. Every run gets a
// fresh temporary folder as HOME, with XDG_CONFIG_HOME unset, because the
// plug-in writes its settings and presets under $HOME/.config when it is
// constructed.
class HostProcess
{
public:
    struct Result
    {
        int exitCode = -1; // 128 + the signal's number when a signal ended it
        std::string out;
        std::string err;
    };

    static Result run (const std::vector<std::string>& arguments);

    // The same on a virtual X display of its own, large enough for a resized editor.
    static Result runOnVirtualDisplay (const std::vector<std::string>& arguments);

    // A command run with a library preloaded into it, and further variables.
    static std::vector<std::string> preloaded (const char* library, const std::vector<std::string>& command,
                                               const std::vector<std::string>& variables = {});

    // Any command, with a fresh HOME of its own, such as kiv-host with a library preloaded.
    static Result runCommand (std::vector<std::string> command);
};
