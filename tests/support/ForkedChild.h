#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

// Runs a function in a forked copy of the test process, so that a crash, an
// abort or a resource limit set there ends only the copy. The function's
// result is the copy's exit code.
class ForkedChild
{
public:
    struct Outcome
    {
        int exitCode = -1; // -1 when a signal ended the copy
        int signal = 0;

        bool succeeded() const { return exitCode == 0; }
        std::string describe() const;
    };

    explicit ForkedChild (const std::function<int()>& body);
    ~ForkedChild();

    ForkedChild (const ForkedChild&) = delete;
    ForkedChild& operator= (const ForkedChild&) = delete;

    // Waits for the copy to end.
    Outcome wait();

    // For a test run as root: the copy gives up root for the "nobody" user.
    // False when that is impossible; true, and nothing done, for anyone else.
    static bool dropRootRights();

    // The user and group the copy runs as after dropRootRights().
    static bool findUnprivilegedUser (uid_t& user, gid_t& group);

private:
    pid_t child = -1;
    bool waited = false;
    Outcome outcome;
};
