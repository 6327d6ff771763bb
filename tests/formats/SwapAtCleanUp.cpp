// Preloaded into a program under test (LD_PRELOAD): the moment the program
// first lists a staging folder of the factory bank (".presets.export-" and
// a number) to clear it, renames the folder KIV_SWAP_FOLDER away (to its
// name and ".away") and puts a link at its name to KIV_SWAP_LINK_TO, given to
// KIV_SWAP_OWNER ("uid:gid"), as the owner of a shared folder above it may.
// Everything is then passed on to the system as asked.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

namespace
{
template <typename Function> Function next (const char* name)
{
    return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
}

std::atomic<bool> swapped { false };

void swapOnce (const char* listed)
{
    const char* folder = std::getenv ("KIV_SWAP_FOLDER");
    const char* linkTo = std::getenv ("KIV_SWAP_LINK_TO");
    const char* owner = std::getenv ("KIV_SWAP_OWNER");
    unsigned int user = 0, group = 0;
    if (listed == nullptr || std::strstr (listed, "/.presets.export-") == nullptr || folder == nullptr ||
        linkTo == nullptr || owner == nullptr || std::sscanf (owner, "%u:%u", &user, &group) != 2 ||
        swapped.exchange (true))
        return;
    if (::rename (folder, (std::string (folder) + ".away").c_str()) == 0 && ::symlink (linkTo, folder) == 0)
    {
        [[maybe_unused]] const int givenAway = ::lchown (folder, user, group);
    }
}

// The path an open folder was reached by.
std::string pathOf (int handle)
{
    char link[64], path[4096];
    std::snprintf (link, sizeof (link), "/proc/self/fd/%d", handle);
    const auto length = ::readlink (link, path, sizeof (path) - 1);
    return length > 0 ? std::string (path, (size_t) length) : std::string();
}
} // namespace

extern "C"
{
    __attribute__ ((visibility ("default"))) DIR* opendir (const char* path)
    {
        swapOnce (path);
        return next<DIR* (*) (const char*)> ("opendir") (path);
    }

    __attribute__ ((visibility ("default"))) DIR* fdopendir (int handle)
    {
        swapOnce (pathOf (handle).c_str());
        return next<DIR* (*) (int)> ("fdopendir") (handle);
    }
}
