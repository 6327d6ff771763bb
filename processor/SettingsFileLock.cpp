#include "SettingsFileLock.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::CriticalSection& threadsOfThisCopy()
{
    static juce::CriticalSection mutex;
    return mutex;
}

// The whole file, for writing, owned by this opening of it.
bool tryLockFile (int handle)
{
    struct flock whole
    {
    };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl (handle, F_OFD_SETLK, &whole) == 0;
}

bool tryLockFolder (int handle)
{
    return ::flock (handle, LOCK_EX | LOCK_NB) == 0;
}

bool isHeldByAnother (int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EACCES || error == EINTR;
}

// Each holder counts its hold in the lock file, so that a waiter can tell a
// lock that changes hands from one that stays where it is.
std::uint64_t holdsSoFar (int handle)
{
    std::uint64_t holds = 0;
    return ::pread (handle, &holds, sizeof (holds), 0) == (ssize_t) sizeof (holds) ? holds : 0;
}

void countHold (int handle)
{
    const auto holds = holdsSoFar (handle) + 1;
    [[maybe_unused]] const auto written = ::pwrite (handle, &holds, sizeof (holds), 0);
}

// Tried again while another holder keeps the lock, for as long as the lock
// changes hands now and then; any other refusal is final.
template <typename Attempt, typename Progress> bool lockWhileItMoves (Attempt attempt, Progress progress)
{
    const auto start = juce::Time::getMillisecondCounter();
    auto lastChange = start;
    auto seen = progress();
    for (;;)
    {
        if (attempt())
            return true;
        if (! isHeldByAnother (errno))
            return false;

        const auto now = juce::Time::getMillisecondCounter();
        if (const auto latest = progress(); latest != seen)
        {
            seen = latest;
            lastChange = now;
        }
        if (now - lastChange >= (juce::uint32) SettingsFileLock::stalledAfterMs ||
            now - start >= (juce::uint32) SettingsFileLock::timeoutMs)
            return false;
        juce::Thread::sleep (1);
    }
}

bool lockFile (int handle)
{
    if (! lockWhileItMoves ([handle] { return tryLockFile (handle); }, [handle] { return holdsSoFar (handle); }))
        return false;
    countHold (handle);
    return true;
}

// A folder has no room for a count of holds; its time of change, which
// every save of the settings file moves on, stands in for it.
std::int64_t folderChanged (int handle)
{
    struct stat status
    {
    };
    return ::fstat (handle, &status) == 0 ? (std::int64_t) status.st_mtim.tv_sec * 1000000000 + status.st_mtim.tv_nsec
                                          : 0;
}

bool lockFolder (int handle)
{
    return lockWhileItMoves ([handle] { return tryLockFolder (handle); }, [handle] { return folderChanged (handle); });
}

int openAndLock (const juce::File& file)
{
    const int handle = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (handle >= 0 && lockFile (handle))
        return handle;
    // A lock file that cannot be opened (left by a host that ran as another
    // user, or a folder in its place) leaves the folder's own lock.
    const auto folder = file.getParentDirectory().getFullPathName();
    const int folderHandle = handle >= 0 ? -1 : ::open (folder.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderHandle >= 0 && lockFolder (folderHandle))
        return folderHandle;

    for (const int opened : { handle, folderHandle })
        if (opened >= 0)
            ::close (opened);
    return -1;
}
} // namespace

SettingsFileLock::SettingsFileLock (const juce::File& settingsFile)
    : lockFile (settingsFile.getSiblingFile ("." + settingsFile.getFileName() + ".lock"))
{
}

SettingsFileLock::Holder::Holder (SettingsFileLock& owner) : threads (threadsOfThisCopy())
{
    owner.lockFile.getParentDirectory().createDirectory();
    handle = openAndLock (owner.lockFile);
}

SettingsFileLock::Holder::~Holder()
{
    // Closing the only opening of the file lets go of its lock.
    if (handle >= 0)
        ::close (handle);
}
