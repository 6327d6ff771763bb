/*
 * Forks the test process to run a body in a copy, then reaps the copy with waitpid and turns its
 * status into an Outcome. The parent keeps the copy's pid, and the destructor kills and reaps a
 * copy that nobody waited for. A failed fork leaves the pid at -1, so wait then answers the
 * default Outcome.
 */
#include "ForkedChild.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

std::string ForkedChild::Outcome::describe() const
{
    return signal != 0 ? "ended by signal " + std::to_string (signal) + " (" + strsignal (signal) + ")"
                       : "exited with " + std::to_string (exitCode);
}

ForkedChild::ForkedChild (const std::function<int()>& body)
{
    // Nothing buffered may be written twice.
    std::fflush (nullptr);
    child = fork();
    if (child != 0)
        return;

    // The copy never returns into the test: what the body does not catch
    // ends it as it would end a host.
    try
    {
        // _exit skips atexit handlers and static destructors, so the copy runs none of the
        // parent's cleanup.
        _exit (body());
    }
    catch (...)
    {
        std::abort();
    }
}

ForkedChild::~ForkedChild()
{
    if (child > 0 && ! waited)
    {
        kill (child, SIGKILL);
        wait();
    }
}

ForkedChild::Outcome ForkedChild::wait()
{
    if (child <= 0 || waited)
        return outcome;

    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    waited = true;
    if (WIFEXITED (status))
        outcome.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        outcome.signal = WTERMSIG (status);
    return outcome;
}

bool ForkedChild::findUnprivilegedUser (uid_t& user, gid_t& group)
{
    const auto* entry = getpwnam ("nobody");
    if (entry == nullptr || entry->pw_uid == 0)
        return false;
    user = entry->pw_uid;
    group = entry->pw_gid;
    return true;
}

bool ForkedChild::dropRootRights()
{
    if (geteuid() != 0)
        return true;
    uid_t user = 0;
    gid_t group = 0;
    // Groups go first, because once setuid gives up root the process may no longer change them.
    // The last check confirms that root is really gone.
    return findUnprivilegedUser (user, group) && setgroups (0, nullptr) == 0 && setgid (group) == 0 &&
           setuid (user) == 0 && geteuid() != 0;
}
