// Preloaded into a program under test (LD_PRELOAD): does what another
// process may do in the moment just before or after a rename. The acts, a
// comma-separated list in KIV_RACE_AT_RENAME:
//
//   take-a-file          before a staging folder of the factory bank
//                        (".presets.export-" and a number) takes another
//                        name, removes one preset from it, as another start's
//                        clean-up may where file locks keep no one out;
//   replace-bank         after that rename, moves the bank away (to its name
//                        and ".moved") and puts a folder of the user's,
//                        holding "mine.txt", at its name, as a sync tool may;
//   add-to-bank          after that rename, puts the user's "mine.txt" into
//                        the bank;
//   replace-a-preset     after that rename, puts the user's own version in
//                        place of one preset of the bank, as a save does:
//                        "<kiv><!-- the user's own --></kiv>";
//   replace-at-move-back before the preset folder is renamed back to a
//                        staging name, does what replace-bank does;
//   put-back-settings    before the settings file is set aside as
//                        unreadable, renames the file KIV_RACE_FILE names
//                        over it, as a user putting a backup back;
//   plant-theirs         before a temporary file (".kiv-") takes a name where
//                        nothing is, makes a file there holding "theirs" and
//                        gives it to KIV_RACE_OWNER ("uid:gid").
//
// Every rename is then passed on to the system as asked.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
template <typename Function> Function next (const char* name)
{
    return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
}

int systemRename (const char* from, const char* to)
{
    return next<int (*) (const char*, const char*)> ("rename") (from, to);
}

bool racing (const char* act)
{
    const char* chosen = std::getenv ("KIV_RACE_AT_RENAME");
    if (chosen == nullptr)
        return false;
    const std::string acts = std::string (",") + chosen + ",";
    return acts.find (std::string (",") + act + ",") != std::string::npos;
}

const char* nameOf (const char* path)
{
    const char* name = std::strrchr (path, '/');
    return name != nullptr ? name + 1 : path;
}

bool startsWith (const char* text, const char* prefix)
{
    return std::strncmp (text, prefix, std::strlen (prefix)) == 0;
}

bool isStaging (const char* path)
{
    return startsWith (nameOf (path), ".presets.export-");
}

int removeFirstPreset (const char* path, const struct stat* status, int kind, struct FTW*)
{
    const auto length = std::strlen (path);
    const bool preset = length > 9 && std::strcmp (path + length - 9, ".psorvikx") == 0;
    // Anything but 0 ends the walk.
    return kind == FTW_F && S_ISREG (status->st_mode) && preset && ::unlink (path) == 0 ? 1 : 0;
}

int replaceFirstPreset (const char* path, const struct stat* status, int kind, struct FTW*)
{
    const auto length = std::strlen (path);
    if (kind != FTW_F || ! S_ISREG (status->st_mode) || length <= 9 ||
        std::strcmp (path + length - 9, ".psorvikx") != 0)
        return 0;
    const std::string saved = std::string (path) + ".saving";
    FILE* own = std::fopen (saved.c_str(), "w");
    if (own == nullptr)
        return 1;
    std::fputs ("<kiv><!-- the user's own --></kiv>", own);
    std::fclose (own);
    systemRename (saved.c_str(), path);
    // Anything but 0 ends the walk.
    return 1;
}

void putUsersFolderInPlaceOf (const char* bank)
{
    const std::string moved = std::string (bank) + ".moved";
    if (systemRename (bank, moved.c_str()) != 0 || ::mkdir (bank, 0755) != 0)
        return;
    if (FILE* mine = std::fopen ((std::string (bank) + "/mine.txt").c_str(), "w"))
    {
        std::fputs ("The user's own file.\n", mine);
        std::fclose (mine);
    }
}

void plantTheirs (int folder, const char* name)
{
    unsigned int owner = 0, group = 0;
    const char* given = std::getenv ("KIV_RACE_OWNER");
    if (given == nullptr || std::sscanf (given, "%u:%u", &owner, &group) != 2)
        return;
    const int planted = ::openat (folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (planted < 0)
        return;
    [[maybe_unused]] const auto written = ::write (planted, "theirs", 6);
    [[maybe_unused]] const int givenAway = ::fchown (planted, owner, group);
    ::close (planted);
}

void before (const char* from, int toFolder, const char* to)
{
    if (racing ("take-a-file") && isStaging (from))
        ::nftw (from, removeFirstPreset, 16, FTW_PHYS);
    if (racing ("replace-at-move-back") && isStaging (to) && ! isStaging (from))
        putUsersFolderInPlaceOf (from);
    if (racing ("put-back-settings") && std::strstr (nameOf (to), ".unreadable") != nullptr)
        if (const char* backup = std::getenv ("KIV_RACE_FILE"))
            systemRename (backup, from);
    if (racing ("plant-theirs") && startsWith (nameOf (from), ".kiv-"))
        plantTheirs (toFolder, to);
}

void after (int renamed, const char* from, const char* to)
{
    if (renamed != 0 || ! isStaging (from) || isStaging (to))
        return;
    if (racing ("replace-bank"))
        putUsersFolderInPlaceOf (to);
    if (racing ("replace-a-preset"))
        ::nftw (to, replaceFirstPreset, 16, FTW_PHYS);
    if (racing ("add-to-bank"))
        if (FILE* mine = std::fopen ((std::string (to) + "/mine.txt").c_str(), "w"))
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
        before (from, AT_FDCWD, to);
        const int renamed = systemRename (from, to);
        after (renamed, from, to);
        return renamed;
    }

    __attribute__ ((visibility ("default"))) int renameat (int fromFolder, const char* from, int toFolder,
                                                           const char* to)
    {
        before (from, toFolder, to);
        const int renamed =
            next<int (*) (int, const char*, int, const char*)> ("renameat") (fromFolder, from, toFolder, to);
        after (renamed, from, to);
        return renamed;
    }

    __attribute__ ((visibility ("default"))) int renameat2 (int fromFolder, const char* from, int toFolder,
                                                            const char* to, unsigned int flags)
    {
        before (from, toFolder, to);
        const int renamed = next<int (*) (int, const char*, int, const char*, unsigned int)> ("renameat2") (
            fromFolder, from, toFolder, to, flags);
        after (renamed, from, to);
        return renamed;
    }
}
