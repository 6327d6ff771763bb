// Preloaded into a program under test (LD_PRELOAD): the first reads of the
// plug-in's settings file ("KIV-Sorvik.xml"), as many as
// KIV_FAILED_SETTINGS_READS says, fail with an I/O error, as a disk that
// fails for a moment makes them. Every other read is passed on to the system.

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace
{
std::atomic<int> failed { 0 };

bool readsTheSettingsFile (int handle)
{
    char link[64], path[4096];
    std::snprintf (link, sizeof (link), "/proc/self/fd/%d", handle);
    const auto length = ::readlink (link, path, sizeof (path) - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    const char* name = std::strrchr (path, '/');
    return name != nullptr && std::strcmp (name, "/KIV-Sorvik.xml") == 0;
}

bool failsNow (int handle)
{
    const char* count = std::getenv ("KIV_FAILED_SETTINGS_READS");
    if (count == nullptr || ! readsTheSettingsFile (handle))
        return false;
    const int allowed = std::atoi (count);
    for (int done = failed.load(); done < allowed;)
        if (failed.compare_exchange_weak (done, done + 1))
            return true;
    return false;
}
} // namespace

extern "C"
{
    __attribute__ ((visibility ("default"))) ssize_t read (int handle, void* buffer, size_t size)
    {
        if (failsNow (handle))
        {
            errno = EIO;
            return -1;
        }
        return reinterpret_cast<ssize_t (*) (int, void*, size_t)> (::dlsym (RTLD_NEXT, "read")) (handle, buffer, size);
    }
}
