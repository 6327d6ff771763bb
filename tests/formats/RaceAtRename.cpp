// Preloaded into a program under test (LD_PRELOAD): races the rename of a
// staging folder of the factory bank (".presets.export-" and a number) in
// one of two ways, which KIV_RACE_AT_RENAME names:
//
//   take-a-file    in the moment before it, removes one file from the
//                  folder, as another start's clean-up may where file locks
//                  keep no one out;
//   replace-bank   in the moment after it, moves the bank away (to its name
//                  and ".moved") and puts a folder of the user's, holding
//                  "mine.txt", at its name, as a sync tool may.
//
// Every rename is passed on to the system as asked.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

bool racing (const char* way)
{
    const char* chosen = std::getenv ("KIV_RACE_AT_RENAME");
    return chosen != nullptr && std::strcmp (chosen, way) == 0;
}

bool isStaging (const char* path)
{
    const char* name = std::strrchr (path, '/');
    name = name != nullptr ? name + 1 : path;
    return std::strncmp (name, ".presets.export-", std::strlen (".presets.export-")) == 0;
}

int removeFirstFile (const char* path, const struct stat* status, int kind, struct FTW*)
{
    // Anything but 0 ends the walk.
    return kind == FTW_F && S_ISREG (status->st_mode) && ::unlink (path) == 0 ? 1 : 0;
}

void before (const char* from)
{
    if (racing ("take-a-file") && isStaging (from))
        ::nftw (from, removeFirstFile, 16, FTW_PHYS);
}

void after (int renamed, const char* from, const char* to)
{
    if (renamed != 0 || ! racing ("replace-bank") || ! isStaging (from))
        return;
    const std::string bank (to);
    if (next<int (*) (const char*, const char*)> ("rename") (to, (bank + ".moved").c_str()) != 0 ||
        ::mkdir (to, 0755) != 0)
        return;
    if (FILE* mine = std::fopen ((bank + "/mine.txt").c_str(), "w"))
    {
        std::fputs ("The user's own file.\n", mine);
        std::fclose (mine);
    }
}
} // namespace

extern "C"
{
    __attribute__ ((visibility ("default"))) int rename (const char* from, const char* to)
    {
        before (from);
        const int renamed = next<int (*) (const char*, const char*)> ("rename") (from, to);
        after (renamed, from, to);
        return renamed;
    }

    __attribute__ ((visibility ("default"))) int renameat2 (int fromFolder, const char* from, int toFolder,
                                                            const char* to, unsigned int flags)
    {
        before (from);
        const int renamed = next<int (*) (int, const char*, int, const char*, unsigned int)> ("renameat2") (
            fromFolder, from, toFolder, to, flags);
        after (renamed, from, to);
        return renamed;
    }
}
