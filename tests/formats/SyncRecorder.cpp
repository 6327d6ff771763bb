// Preloaded into a program under test (LD_PRELOAD), with KIV_SYNC_LOG naming
// a file: for every rename the program makes, appends a line saying whether
// what is renamed was on the disk before it took its new name, then the old
// and the new name:
//
//   synced<TAB><from><TAB><to>      or      unsynced<TAB><from><TAB><to>
//
// A name relative to an open folder is logged after that folder's path. A
// file counts as on the disk once the program has synced it (fsync or
// fdatasync of any opening of it); a folder once the program has synced its
// whole file system (syncfs). Everything is passed on to the system as asked.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// More files than one run of the plug-in syncs.
constexpr int maxSynced = 8192;

struct Identity
{
    dev_t device;
    ino_t inode;
};

std::mutex lock;
Identity syncedFiles[maxSynced];
int syncedFileCount = 0;
dev_t syncedFileSystems[64];
int syncedFileSystemCount = 0;

template <typename Function> Function next (const char* name)
{
    return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
}

void rememberFile (int handle)
{
    struct stat status = {};
    if (::fstat (handle, &status) != 0)
        return;
    const std::lock_guard<std::mutex> held (lock);
    if (syncedFileCount < maxSynced)
        syncedFiles[syncedFileCount++] = { status.st_dev, status.st_ino };
}

void rememberFileSystem (int handle)
{
    struct stat status = {};
    if (::fstat (handle, &status) != 0)
        return;
    const std::lock_guard<std::mutex> held (lock);
    if (syncedFileSystemCount < 64)
        syncedFileSystems[syncedFileSystemCount++] = status.st_dev;
}

bool isSynced (const struct stat& status)
{
    const std::lock_guard<std::mutex> held (lock);
    if (S_ISDIR (status.st_mode))
    {
        for (int i = 0; i < syncedFileSystemCount; ++i)
            if (syncedFileSystems[i] == status.st_dev)
                return true;
        return false;
    }
    for (int i = 0; i < syncedFileCount; ++i)
        if (syncedFiles[i].device == status.st_dev && syncedFiles[i].inode == status.st_ino)
            return true;
    return false;
}

// The whole path of a name relative to an open folder, as the log gives it.
bool fullPath (int folder, const char* name, char* path, std::size_t size)
{
    if (name[0] == '/' || folder == AT_FDCWD)
        return std::snprintf (path, size, "%s", name) < (int) size;
    char link[64];
    std::snprintf (link, sizeof (link), "/proc/self/fd/%d", folder);
    const auto length = ::readlink (link, path, size);
    return length > 0 && (std::size_t) length < size &&
           std::snprintf (path + length, size - (std::size_t) length, "/%s", name) <
               (int) (size - (std::size_t) length);
}

// Looked at before the rename, while the old name still names it.
void record (int fromFolder, const char* from, int toFolder, const char* to)
{
    const char* log = std::getenv ("KIV_SYNC_LOG");
    struct stat status = {};
    char fromPath[4096], toPath[4096];
    if (log == nullptr || ::fstatat (fromFolder, from, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        ! fullPath (fromFolder, from, fromPath, sizeof (fromPath)) ||
        ! fullPath (toFolder, to, toPath, sizeof (toPath)))
        return;
    char line[8192];
    const int length = std::snprintf (line, sizeof (line), "%s\t%s\t%s\n", isSynced (status) ? "synced" : "unsynced",
                                      fromPath, toPath);
    if (length <= 0 || length >= (int) sizeof (line))
        return;
    const int handle = ::open (log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (handle < 0)
        return;
    [[maybe_unused]] const auto written = ::write (handle, line, (size_t) length);
    ::close (handle);
}
} // namespace

extern "C"
{
    __attribute__ ((visibility ("default"))) int fsync (int handle)
    {
        const int result = next<int (*) (int)> ("fsync") (handle);
        if (result == 0)
            rememberFile (handle);
        return result;
    }

    __attribute__ ((visibility ("default"))) int fdatasync (int handle)
    {
        const int result = next<int (*) (int)> ("fdatasync") (handle);
        if (result == 0)
            rememberFile (handle);
        return result;
    }

    __attribute__ ((visibility ("default"))) int syncfs (int handle)
    {
        const int result = next<int (*) (int)> ("syncfs") (handle);
        if (result == 0)
            rememberFileSystem (handle);
        return result;
    }

    __attribute__ ((visibility ("default"))) int rename (const char* from, const char* to)
    {
        record (AT_FDCWD, from, AT_FDCWD, to);
        return next<int (*) (const char*, const char*)> ("rename") (from, to);
    }

    __attribute__ ((visibility ("default"))) int renameat (int fromFolder, const char* from, int toFolder,
                                                           const char* to)
    {
        record (fromFolder, from, toFolder, to);
        return next<int (*) (int, const char*, int, const char*)> ("renameat") (fromFolder, from, toFolder, to);
    }

    __attribute__ ((visibility ("default"))) int renameat2 (int fromFolder, const char* from, int toFolder,
                                                            const char* to, unsigned int flags)
    {
        record (fromFolder, from, toFolder, to);
        return next<int (*) (int, const char*, int, const char*, unsigned int)> ("renameat2") (fromFolder, from,
                                                                                               toFolder, to, flags);
    }
}
