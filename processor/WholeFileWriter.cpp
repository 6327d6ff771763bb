#include "WholeFileWriter.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// As many links as the system itself follows in one path.
constexpr int maxLinks = 40;

constexpr const char* temporaryPrefix = ".kiv-";
constexpr const char* temporarySuffix = ".tmp";
constexpr std::size_t temporaryDigits = 8;

std::error_code lastSystemError()
{
    return { errno, std::generic_category() };
}

// What is refused in place of a regular file.
std::error_code notARegularFile (mode_t mode)
{
    return std::make_error_code (S_ISDIR (mode) ? std::errc::is_a_directory : std::errc::operation_not_supported);
}

// Short, so that even a target name of the longest length leaves room for it.
std::string temporaryName()
{
    unsigned int number = 0;
    if (::getrandom (&number, sizeof (number), GRND_NONBLOCK) != (ssize_t) sizeof (number))
        number = (unsigned int) std::chrono::steady_clock::now().time_since_epoch().count() ^ (unsigned int) ::getpid();
    char name[32];
    std::snprintf (name, sizeof (name), "%s%08x%s", temporaryPrefix, number, temporarySuffix);
    return name;
}

bool isTemporaryName (const std::string& name)
{
    const std::string prefix (temporaryPrefix), suffix (temporarySuffix);
    if (name.size() != prefix.size() + temporaryDigits + suffix.size() || name.rfind (prefix, 0) != 0 ||
        name.compare (name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + temporaryDigits; ++i)
        if (! ((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return false;
    return true;
}

WholeFileWriter::Target targetOf (const fs::path& path, WholeFileWriter::Kind kind, const struct stat& status)
{
    return { path, kind, status.st_mode, status.st_dev, status.st_ino, status.st_uid, status.st_gid };
}

// The rule of the system's protected links: a link in a folder that anyone
// may write into, with the sticky bit, is followed only when it is the
// follower's, or the folder's owner's.
bool mayFollow (const fs::path& link, const struct stat& status)
{
    struct stat folder = {};
    if (::stat (link.parent_path().c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return ! shared || status.st_uid == ::geteuid() || status.st_uid == folder.st_uid;
}

// Whether only this user and root may rename or remove what the folder holds.
bool onlyThisUserRenamesIn (const fs::path& folder)
{
    struct stat status = {};
    if (::stat (folder.c_str(), &status) != 0 || (status.st_uid != ::geteuid() && status.st_uid != 0))
        return false;
    if ((status.st_mode & S_ISVTX) != 0)
        return true;
    // A group of the user's own, as a user's private group is, writes as the user does.
    return (status.st_mode & S_IWOTH) == 0 && ((status.st_mode & S_IWGRP) == 0 || status.st_gid == ::getegid());
}

std::error_code readLink (const fs::path& link, fs::path& leadsTo)
{
    char text[PATH_MAX + 1];
    const auto length = ::readlink (link.c_str(), text, sizeof (text));
    if (length < 0)
        return lastSystemError();
    if ((std::size_t) length >= sizeof (text))
        return std::make_error_code (std::errc::filename_too_long);
    leadsTo = std::string (text, (std::size_t) length);
    return {};
}

// The bytes, the permission bits and the sync of a file just made.
std::error_code fill (int handle, const void* data, std::size_t size, std::optional<mode_t> permissions, bool sync)
{
    if (permissions && ::fchmod (handle, *permissions) != 0)
        return lastSystemError();
    if (const auto error = WholeFileWriter::writeAll (handle, data, size))
        return error;
    if (sync && ::fsync (handle) != 0)
        return lastSystemError();
    return {};
}

// The temporary file takes the target's place, unless something other than a
// regular file has come there since the target was looked at.
std::error_code takePlace (const fs::path& temporary, const fs::path& target)
{
    struct stat status = {};
    if (::lstat (target.c_str(), &status) == 0 && ! S_ISREG (status.st_mode))
        return notARegularFile (status.st_mode);
    if (::rename (temporary.c_str(), target.c_str()) != 0)
        return lastSystemError();
    return {};
}

// What writes killed before they were done left in the folder.
void removeAbandonedTemporaryFiles (const fs::path& folder)
{
    std::error_code error;
    for (fs::directory_iterator it (folder, error), end; ! error && it != end; it.increment (error))
        if (isTemporaryName (it->path().filename().string()))
        {
            // Only files: a folder or a link of that name is none of the writer's.
            std::error_code entryError;
            if (it->symlink_status (entryError).type() == fs::file_type::regular)
                WholeFileWriter::removeIfAbandoned (it->path());
        }
}
} // namespace

std::error_code WholeFileWriter::writeAll (int handle, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (handle, bytes, size);
        if (written > 0)
        {
            bytes += written;
            size -= (std::size_t) written;
        }
        else if (written == 0)
            return std::make_error_code (std::errc::io_error);
        else if (errno != EINTR)
            return lastSystemError();
    }
    return {};
}

std::error_code WholeFileWriter::whatStandsAt (const fs::path& file, Target& target)
{
    // Each step names the file within a folder the system has resolved, so
    // that ".." in a link's text goes where the system would take it.
    fs::path current = file;
    for (int link = 0; link <= maxLinks; ++link)
    {
        const auto folder = current.parent_path();
        char* real = ::realpath (folder.empty() ? "." : folder.c_str(), nullptr);
        if (real == nullptr)
            return lastSystemError();
        const auto resolved = fs::path (real) / current.filename();
        std::free (real);

        struct stat status = {};
        if (::lstat (resolved.c_str(), &status) != 0)
        {
            if (errno != ENOENT)
                return lastSystemError();
            target = { resolved, Kind::nothing };
            return {};
        }
        if (! S_ISLNK (status.st_mode))
        {
            target = targetOf (resolved, S_ISREG (status.st_mode) ? Kind::regularFile : Kind::other, status);
            return {};
        }
        if (! mayFollow (resolved, status))
            return std::make_error_code (std::errc::permission_denied);

        fs::path leadsTo;
        if (const auto error = readLink (resolved, leadsTo))
            return error;
        current = leadsTo.is_absolute() ? leadsTo : resolved.parent_path() / leadsTo;
    }
    return std::make_error_code (std::errc::too_many_symbolic_link_levels);
}

std::error_code WholeFileWriter::readRegular (const fs::path& file, std::size_t maxBytes, std::string& bytes,
                                              Target& target)
{
    if (const auto error = whatStandsAt (file, target))
        return error;
    if (target.kind == Kind::nothing)
        return std::make_error_code (std::errc::no_such_file_or_directory);
    if (target.kind == Kind::other)
        return notARegularFile (target.mode);

    // Not through a link that came in its place, and never waiting on a FIFO.
    const int handle = ::open (target.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return lastSystemError();
    std::error_code error;
    struct stat status = {};
    if (::fstat (handle, &status) != 0)
        error = lastSystemError();
    else if (! S_ISREG (status.st_mode))
    {
        target = targetOf (target.path, Kind::other, status);
        error = notARegularFile (status.st_mode);
    }
    else
        target = targetOf (target.path, Kind::regularFile, status);

    bytes.clear();
    char buffer[1 << 16];
    while (! error)
    {
        const auto count = ::read (handle, buffer, sizeof (buffer));
        if (count == 0)
            break;
        if (count < 0)
        {
            if (errno != EINTR)
                error = lastSystemError();
            continue;
        }
        if (bytes.size() + (std::size_t) count > maxBytes)
            error = std::make_error_code (std::errc::file_too_large);
        else
            bytes.append (buffer, (std::size_t) count);
    }
    ::close (handle);
    return error;
}

std::error_code WholeFileWriter::replace (const fs::path& file, const void* data, std::size_t size,
                                          std::optional<mode_t> permissionsOfNew)
{
    Target target;
    if (const auto error = whatStandsAt (file, target))
        return error;
    if (target.kind == Kind::other)
        return notARegularFile (target.mode);
    const auto permissions =
        target.kind == Kind::regularFile ? std::optional<mode_t> (target.mode & 0777) : permissionsOfNew;

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto temporary = target.path.parent_path() / temporaryName();
        const int handle = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle < 0)
        {
            if (errno == EEXIST)
                continue;
            return lastSystemError();
        }
        // A clean-up that took the new file first removes it.
        const auto hold = holdExclusively (handle, temporary);
        if (hold == std::errc::operation_would_block || hold == std::errc::no_such_file_or_directory)
        {
            ::close (handle);
            continue;
        }
        // The old file's owner, as when a host run by root saves a user's file.
        if (target.kind == Kind::regularFile && (target.owner != ::geteuid() || target.group != ::getegid()) &&
            ::fchown (handle, target.owner, target.group) != 0)
        {
            // Only root may give a file away: anyone else's save stays theirs.
        }
        // Held until it has taken the target's place.
        auto error = fill (handle, data, size, permissions, true);
        if (! error)
            error = takePlace (temporary, target.path);
        if (error)
            ::unlink (temporary.c_str());
        ::close (handle);
        if (! error)
            removeAbandonedTemporaryFiles (target.path.parent_path());
        return error;
    }
    // Names that others keep taking: not a file that is there already.
    return std::make_error_code (std::errc::resource_unavailable_try_again);
}

std::error_code WholeFileWriter::createNewIn (int folder, const fs::path& name, const void* data, std::size_t size)
{
    const int handle = ::openat (folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (handle < 0)
        return lastSystemError();
    auto error = fill (handle, data, size, std::nullopt, false);
    if (::close (handle) != 0 && ! error)
        error = lastSystemError();
    if (error)
        ::unlinkat (folder, name.c_str(), 0);
    return error;
}

std::error_code WholeFileWriter::moveWithoutReplacing (const fs::path& from, const fs::path& to)
{
    if (::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return lastSystemError();

    // A file system that cannot rename without replacing can still link a
    // file. A folder is renamed only when nothing is at the new name; one
    // made in the moment between the look and the rename could be replaced
    // there, if it is empty.
    struct stat status = {};
    if (::lstat (from.c_str(), &status) != 0)
        return lastSystemError();
    if (S_ISDIR (status.st_mode))
    {
        if (::lstat (to.c_str(), &status) == 0)
            return std::make_error_code (std::errc::file_exists);
        return ::rename (from.c_str(), to.c_str()) == 0 ? std::error_code() : lastSystemError();
    }
    if (::link (from.c_str(), to.c_str()) != 0)
        return lastSystemError();
    ::unlink (from.c_str());
    return {};
}

std::error_code WholeFileWriter::holdExclusively (int handle, const fs::path& name)
{
    std::error_code locked;
    while (::flock (handle, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return std::make_error_code (std::errc::operation_would_block);
        locked = lastSystemError();
        break;
    }
    if (! namesOpened (name, handle))
        return std::make_error_code (std::errc::no_such_file_or_directory);
    return locked;
}

bool WholeFileWriter::namesOpened (const fs::path& name, int handle)
{
    struct stat opened = {}, named = {};
    return ::fstat (handle, &opened) == 0 && ::lstat (name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

void WholeFileWriter::removeIfAbandoned (const fs::path& path)
{
    // Opened without following a link, and without waiting on a FIFO.
    const int handle = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return;
    struct stat status = {};
    if (::fstat (handle, &status) == 0 && (S_ISREG (status.st_mode) || S_ISDIR (status.st_mode)) &&
        status.st_uid == ::geteuid() && ! holdExclusively (handle, path))
        removeOwn (path);
    ::close (handle);
}

void WholeFileWriter::removeOwn (const fs::path& path)
{
    struct stat status = {};
    if (::lstat (path.c_str(), &status) != 0 || status.st_uid != ::geteuid() ||
        ! onlyThisUserRenamesIn (path.parent_path()))
        return;
    if (! S_ISDIR (status.st_mode))
    {
        ::unlink (path.c_str());
        return;
    }
    // Listed first, as removing entries while reading a folder may skip some.
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it (path, error), end; ! error && it != end; it.increment (error))
        entries.push_back (it->path());
    for (const auto& entry : entries)
        removeOwn (entry);
    ::rmdir (path.c_str());
}
