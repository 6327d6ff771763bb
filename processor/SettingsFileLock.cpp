#include "SettingsFileLock.h"

#include "WholeFileWriter.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include <fcntl.h>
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
bool tryLock (int handle)
{
    struct flock whole
    {
    };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl (handle, F_OFD_SETLK, &whole) == 0;
}

bool isHeldByAnother (int error)
{
    return error == EAGAIN || error == EACCES || error == EINTR;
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
bool lock (int handle, SettingsFileLock::Waits waits)
{
    const auto start = juce::Time::getMillisecondCounter();
    auto lastChange = start;
    auto holds = holdsSoFar (handle);
    for (;;)
    {
        if (tryLock (handle))
        {
            countHold (handle);
            return true;
        }
        if (! isHeldByAnother (errno))
            return false;

        const auto now = juce::Time::getMillisecondCounter();
        if (const auto seen = holdsSoFar (handle); seen != holds)
        {
            holds = seen;
            lastChange = now;
        }
        if (now - lastChange >= (juce::uint32) waits.stalledAfterMs || now - start >= (juce::uint32) waits.timeoutMs)
            return false;
        juce::Thread::sleep (1);
    }
}

// The lock file, opened without following a link, on the way to it too
// where the system would not; -1 when anything but a lock file of the
// store's own is there. The count is written into it, so a file of other
// contents, one with another name too, or another user's, is never used.
int openLockFile (const juce::File& file)
{
    const std::filesystem::path path (file.getFullPathName().toStdString());
    WholeFileWriter::Target folder;
    if (WholeFileWriter::whatStandsAt (path.parent_path(), folder) || ! S_ISDIR (folder.mode))
        return -1;
    const auto lockPath = folder.path / path.filename();
    struct stat status = {};
    if (::lstat (lockPath.c_str(), &status) == 0 && ! S_ISREG (status.st_mode))
        return -1;
    const int handle = WholeFileWriter::openWithoutLinks (lockPath, O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY, 0644);
    if (handle < 0)
        return -1;
    if (::fstat (handle, &status) != 0 || ! S_ISREG (status.st_mode) || status.st_nlink != 1 ||
        status.st_uid != ::geteuid() || (status.st_size != 0 && status.st_size != (off_t) sizeof (std::uint64_t)))
    {
        ::close (handle);
        return -1;
    }
    return handle;
}

// The first lock file that can be opened, locked; -1 when none can be, or
// its lock cannot be had.
int openAndLock (const juce::File (&lockFiles)[2], SettingsFileLock::Waits waits)
{
    for (const auto& file : lockFiles)
    {
        const int handle = openLockFile (file);
        if (handle < 0)
            continue;
        if (lock (handle, waits))
            return handle;
        ::close (handle);
        return -1;
    }
    return -1;
}
} // namespace

SettingsFileLock::SettingsFileLock (const juce::File& settingsFile, Waits waitsForLock)
    : lockFiles { settingsFile.getSiblingFile ("." + settingsFile.getFileName() + ".lock"),
                  settingsFile.getSiblingFile ("." + settingsFile.getFileName() + ".lock.2") },
      waits (waitsForLock)
{
}

SettingsFileLock::Holder::Holder (SettingsFileLock& owner) : threads (threadsOfThisCopy())
{
    WholeFileWriter::createFolders (owner.lockFiles[0].getParentDirectory().getFullPathName().toStdString());
    handle = openAndLock (owner.lockFiles, owner.waits);
}

SettingsFileLock::Holder::~Holder()
{
    // Closing the only opening of the file lets go of its lock.
    if (handle >= 0)
        ::close (handle);
}
