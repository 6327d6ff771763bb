#include "WholeFileWriter.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

bool isShared (const struct stat& folder)
{
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// The rule of the system's protected links: a link in a folder that anyone
// may write into, with the sticky bit, is followed only when it is the
// follower's, or the folder's owner's.
bool mayFollow (const struct stat& folder, const struct stat& link)
{
    return ! isShared (folder) || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The rule of the system's protected files: in such a folder, another user's
// regular file or FIFO is opened for writing only when the folder is theirs.
bool mayWriteInto (const struct stat& folder, const struct stat& file)
{
    return ! isShared (folder) || ! (S_ISREG (file.st_mode) || S_ISFIFO (file.st_mode)) || file.st_uid == ::geteuid() ||
           file.st_uid == folder.st_uid;
}

// Whether the open folder is the user's alone: only this user and root, and
// the members of the user's primary group, may rename or remove what it holds.
bool onlyThisUserRenamesIn (int folder)
{
    struct stat status = {};
    if (::fstat (folder, &status) != 0 || ! S_ISDIR (status.st_mode) ||
        (status.st_uid != ::geteuid() && status.st_uid != 0))
        return false;
    if ((status.st_mode & S_ISVTX) != 0)
        return true;
    // A group of the user's own, as a user's private group is, writes as the user does.
    return (status.st_mode & S_IWOTH) == 0 && ((status.st_mode & S_IWGRP) == 0 || status.st_gid == ::getegid());
}

// The names in an open folder, listed through an opening of its own.
std::vector<std::string> namesIn (int folder)
{
    std::vector<std::string> names;
    const int listing = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return names;
    DIR* entries = ::fdopendir (listing);
    if (entries == nullptr)
    {
        ::close (listing);
        return names;
    }
    while (const auto* entry = ::readdir (entries))
        if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
            names.emplace_back (entry->d_name);
    ::closedir (entries);
    return names;
}

// Whether the name in the open folder, its link not followed, names what
// the handle has open.
bool namesOpenedIn (int folder, const std::string& name, int handle)
{
    struct stat opened = {}, named = {};
    return ::fstat (handle, &opened) == 0 && ::fstatat (folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Locks what the handle has open and checks that the name in the open
// folder still names it, as WholeFileWriter::holdExclusively says.
std::error_code holdIn (int folder, const std::string& name, int handle)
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
    if (! namesOpenedIn (folder, name, handle))
        return std::make_error_code (std::errc::no_such_file_or_directory);
    return locked;
}

// Whether the id is of this process or one of its threads, each of which
// has a folder of its own below /proc.
bool isOwnTask (const std::string& id)
{
    struct stat status = {};
    return ! id.empty() && id.find_first_not_of ("0123456789") == std::string::npos &&
           ::lstat (("/proc/" + std::to_string (::getpid()) + "/task/" + id).c_str(), &status) == 0;
}

// Whether the folder is a descriptor folder of this process (/proc/ID/fd,
// or /proc/ID/task/ID/fd, of the process or one of its threads), whose
// entries are its open descriptors.
bool isOwnDescriptorFolder (const fs::path& folder)
{
    if (folder.filename() != "fd")
        return false;
    auto task = folder.parent_path();
    if (task.parent_path().filename() == "task")
    {
        if (! isOwnTask (task.filename().string()))
            return false;
        task = task.parent_path().parent_path();
    }
    return task.parent_path() == "/proc" && isOwnTask (task.filename().string());
}

// A descriptor number as the system names it: digits without a leading zero.
int descriptorNumber (const std::string& name)
{
    if (name.empty() || name.size() > 9 || (name.size() > 1 && name[0] == '0') ||
        name.find_first_not_of ("0123456789") != std::string::npos)
        return -1;
    return std::stoi (name);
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

// The temporary file takes the target's place in the open folder, unless
// something has come there since the target was looked at that is not the
// writer's to replace: anything but a regular file, or another user's file
// where the system protects it. Where nothing was, nothing is replaced.
std::error_code takePlace (int folder, const std::string& temporary, const std::string& target)
{
    struct stat folderStatus = {};
    if (::fstat (folder, &folderStatus) != 0)
        return lastSystemError();
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        struct stat status = {};
        if (::fstatat (folder, target.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        {
            if (! S_ISREG (status.st_mode))
                return notARegularFile (status.st_mode);
            if (! mayWriteInto (folderStatus, status))
                return std::make_error_code (std::errc::permission_denied);
            if (::renameat (folder, temporary.c_str(), folder, target.c_str()) != 0)
                return lastSystemError();
            return {};
        }
        if (errno != ENOENT)
            return lastSystemError();
        if (::renameat2 (folder, temporary.c_str(), folder, target.c_str(), RENAME_NOREPLACE) == 0)
            return {};
        // Something came meanwhile: looked at again.
        if (errno == EEXIST)
            continue;
        // A file system that cannot rename without replacing.
        if (errno != EINVAL && errno != ENOSYS)
            return lastSystemError();
        if (::renameat (folder, temporary.c_str(), folder, target.c_str()) != 0)
            return lastSystemError();
        return {};
    }
    return std::make_error_code (std::errc::file_exists);
}

// Removes an entry of the user's from the open folder, a folder with what it
// holds, relative to openings all the way down, so that nothing done to the
// names meanwhile leads it anywhere else.
void removeOwnIn (int folder, const std::string& name)
{
    struct stat status = {};
    if (! onlyThisUserRenamesIn (folder) || ::fstatat (folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        status.st_uid != ::geteuid())
        return;
    if (! S_ISDIR (status.st_mode))
    {
        ::unlinkat (folder, name.c_str(), 0);
        return;
    }
    const int inner = ::openat (folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0)
        return;
    if (namesOpenedIn (folder, name, inner))
    {
        for (const auto& entry : namesIn (inner))
            removeOwnIn (inner, entry);
        ::unlinkat (folder, name.c_str(), AT_REMOVEDIR);
    }
    ::close (inner);
}

// Removes the entry of the writer's own names from the open folder when
// nobody holds it: what a process killed while it worked there left behind.
void removeIfAbandonedIn (int folder, const std::string& name)
{
    // Opened without following a link, and without waiting on a FIFO.
    const int handle = ::openat (folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return;
    struct stat status = {};
    if (::fstat (handle, &status) == 0 && (S_ISREG (status.st_mode) || S_ISDIR (status.st_mode)) &&
        status.st_uid == ::geteuid() && ! holdIn (folder, name, handle))
        removeOwnIn (folder, name);
    ::close (handle);
}

// What writes killed before they were done left in the open folder.
void removeAbandonedTemporaryFiles (int folder)
{
    for (const auto& name : namesIn (folder))
    {
        // Only files: a folder or a link of that name is none of the writer's.
        struct stat status = {};
        if (isTemporaryName (name) && ::fstatat (folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG (status.st_mode))
            removeIfAbandonedIn (folder, name);
    }
}

// Opens the folder that holds the path's last part, as the path reaches it;
// -1 when it cannot be opened.
int openFolderOf (const fs::path& path)
{
    const auto folder = path.parent_path();
    return ::open (folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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
    // Walked one part at a time, as the system walks a path, so that every
    // link on the way meets the rule (realpath would follow any of them), and
    // ".." goes up from where a link has led. The parts still to walk are
    // kept last first.
    fs::path current = "/";
    if (! file.is_absolute())
    {
        char* workingFolder = ::getcwd (nullptr, 0);
        if (workingFolder == nullptr)
            return lastSystemError();
        current = workingFolder;
        std::free (workingFolder);
    }
    std::vector<std::string> parts;
    const auto walkNext = [&parts] (const fs::path& path)
    {
        const auto relative = path.relative_path();
        std::vector<std::string> added;
        for (const auto& part : relative)
            added.push_back (part.string());
        parts.insert (parts.end(), added.rbegin(), added.rend());
    };
    walkNext (file);

    struct stat folder = {};
    if (::stat (current.c_str(), &folder) != 0)
        return lastSystemError();
    for (int links = 0; ! parts.empty();)
    {
        const auto part = parts.back();
        parts.pop_back();
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
        {
            current = current.parent_path();
            if (::lstat (current.c_str(), &folder) != 0)
                return lastSystemError();
            continue;
        }

        const auto next = current / part;
        struct stat status = {};
        if (::lstat (next.c_str(), &status) != 0)
        {
            // Only the last part may be missing: a file that is not there yet.
            if (errno != ENOENT || ! parts.empty())
                return lastSystemError();
            target = { next, Kind::nothing };
            return {};
        }
        // An open descriptor of this process, whatever it leads to: a pipe,
        // a terminal, or a file that its opener keeps writing to.
        const int descriptor =
            S_ISLNK (status.st_mode) && parts.empty() && isOwnDescriptorFolder (current) ? descriptorNumber (part) : -1;
        if (descriptor >= 0)
        {
            target = targetOf (next, Kind::other, status);
            target.descriptor = descriptor;
            return {};
        }
        if (S_ISLNK (status.st_mode))
        {
            if (++links > maxLinks)
                return std::make_error_code (std::errc::too_many_symbolic_link_levels);
            if (! mayFollow (folder, status))
                return std::make_error_code (std::errc::permission_denied);
            fs::path leadsTo;
            if (const auto error = readLink (next, leadsTo))
                return error;
            if (leadsTo.is_absolute())
            {
                current = "/";
                if (::lstat (current.c_str(), &folder) != 0)
                    return lastSystemError();
            }
            walkNext (leadsTo);
            continue;
        }
        if (parts.empty())
        {
            target = targetOf (next, S_ISREG (status.st_mode) ? Kind::regularFile : Kind::other, status);
            target.writable = mayWriteInto (folder, status);
            return {};
        }
        if (! S_ISDIR (status.st_mode))
            return std::make_error_code (std::errc::not_a_directory);
        current = next;
        folder = status;
    }
    // The path ends in a folder: "/", or "." or ".." last.
    target = targetOf (current, Kind::other, folder);
    return {};
}

int WholeFileWriter::openWithoutLinks (const fs::path& path, int flags, mode_t mode)
{
    open_how how = {};
    how.flags = (unsigned long long) (flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const auto handle = ::syscall (SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof (how));
    if (handle >= 0 || (errno != ENOSYS && errno != EPERM))
        return (int) handle;
    // A system without it (or a sandbox that refuses it): the last part at
    // least is never a link.
    return ::open (path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

std::error_code WholeFileWriter::createFolders (const fs::path& folder)
{
    Target target;
    auto error = whatStandsAt (folder, target);
    if (error == std::errc::no_such_file_or_directory && folder.parent_path() != folder)
    {
        if ((error = createFolders (folder.parent_path())))
            return error;
        error = whatStandsAt (folder, target);
    }
    if (error)
        return error;
    if (target.kind != Kind::nothing)
        return S_ISDIR (target.mode) ? std::error_code() : std::make_error_code (std::errc::not_a_directory);
    // In the folder that was looked at, whatever comes to the names on the way since.
    const int parent = openWithoutLinks (target.path.parent_path(), O_PATH | O_DIRECTORY);
    if (parent < 0)
        return lastSystemError();
    if (::mkdirat (parent, target.path.filename().c_str(), 0777) != 0 && errno != EEXIST)
        error = lastSystemError();
    ::close (parent);
    return error;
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

    // Not through a link that came on the way since, and never waiting on a FIFO.
    const int handle = openWithoutLinks (target.path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (handle < 0)
        return lastSystemError();
    std::error_code error;
    struct stat status = {};
    const bool writable = target.writable;
    if (::fstat (handle, &status) != 0)
        error = lastSystemError();
    else if (! S_ISREG (status.st_mode))
    {
        target = targetOf (target.path, Kind::other, status);
        error = notARegularFile (status.st_mode);
    }
    else
        target = targetOf (target.path, Kind::regularFile, status);
    target.writable = writable;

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
    if (! target.writable)
        return std::make_error_code (std::errc::permission_denied);
    const auto permissions =
        target.kind == Kind::regularFile ? std::optional<mode_t> (target.mode & 0777) : permissionsOfNew;

    // Everything happens in the folder that was looked at, whatever comes to
    // the names on the way to it since.
    const auto folderPath = target.path.parent_path();
    const auto name = target.path.filename().string();
    const int folder = openWithoutLinks (folderPath, O_PATH | O_DIRECTORY);
    if (folder < 0)
        return lastSystemError();
    std::error_code error = std::make_error_code (std::errc::resource_unavailable_try_again);
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto temporary = temporaryName();
        const int handle =
            ::openat (folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (handle < 0)
        {
            if (errno == EEXIST)
                continue;
            error = lastSystemError();
            break;
        }
        // A clean-up that took the new file first removes it.
        const auto hold = holdIn (folder, temporary, handle);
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
        error = fill (handle, data, size, permissions, true);
        if (! error)
            error = takePlace (folder, temporary, name);
        if (error)
            ::unlinkat (folder, temporary.c_str(), 0);
        ::close (handle);
        if (! error)
            removeAbandonedTemporaryFiles (folder);
        break;
    }
    ::close (folder);
    // Out of attempts: names that others keep taking, not a file that is there already.
    return error;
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
    return holdIn (AT_FDCWD, name.string(), handle);
}

bool WholeFileWriter::namesOpened (const fs::path& name, int handle)
{
    return namesOpenedIn (AT_FDCWD, name.string(), handle);
}

void WholeFileWriter::removeIfAbandoned (const fs::path& path)
{
    const int folder = openFolderOf (path);
    if (folder < 0)
        return;
    removeIfAbandonedIn (folder, path.filename().string());
    ::close (folder);
}

void WholeFileWriter::removeOwn (const fs::path& path)
{
    const int folder = openFolderOf (path);
    if (folder < 0)
        return;
    removeOwnIn (folder, path.filename().string());
    ::close (folder);
}
