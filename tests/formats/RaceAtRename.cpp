// Preloaded into a program under test (LD_PRELOAD): in the moment before a
// staging folder of the factory bank (".presets.export-" and a number) takes
// another name, removes one file from it, as another start's clean-up may
// where file locks keep no one out. Every rename is then passed on to the
// system as asked.

#include <cstring>

#include <dlfcn.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
template <typename Function> Function next (const char* name)
{
    return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
}

int removeFirstFile (const char* path, const struct stat* status, int kind, struct FTW*)
{
    // Anything but 0 ends the walk.
    return kind == FTW_F && S_ISREG (status->st_mode) && ::unlink (path) == 0 ? 1 : 0;
}

void takeOneFile (const char* from)
{
    const char* name = std::strrchr (from, '/');
    name = name != nullptr ? name + 1 : from;
    if (std::strncmp (name, ".presets.export-", std::strlen (".presets.export-")) == 0)
        ::nftw (from, removeFirstFile, 16, FTW_PHYS);
}
} // namespace

extern "C"
{
    __attribute__ ((visibility ("default"))) int rename (const char* from, const char* to)
    {
        takeOneFile (from);
        return next<int (*) (const char*, const char*)> ("rename") (from, to);
    }

    __attribute__ ((visibility ("default"))) int renameat2 (int fromFolder, const char* from, int toFolder,
                                                            const char* to, unsigned int flags)
    {
        takeOneFile (from);
        return next<int (*) (int, const char*, int, const char*, unsigned int)> ("renameat2") (fromFolder, from,
                                                                                               toFolder, to, flags);
    }
}
