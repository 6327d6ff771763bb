#include "WholeFileWriter.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// As many links as the system itself follows in one path.
constexpr int maxLinks = 40;

std::error_code lastSystemError()
{
    return { errno, std::generic_category() };
}

// A new file with all of the bytes in it, or none at all, with the given
// permission bits when there are any to keep.
std::error_code writeNewFile (const fs::path& file, const void* data, std::size_t size, WholeFileWriter::Flush flush,
                              std::optional<mode_t> permissions)
{
    const int handle = ::open (file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0)
        return lastSystemError();

    std::error_code error;
    if (permissions && ::fchmod (handle, *permissions) != 0)
        error = lastSystemError();
    if (! error)
        error = WholeFileWriter::writeAll (handle, data, size);
    if (! error && flush == WholeFileWriter::Flush::toDisk && ::fsync (handle) != 0)
        error = lastSystemError();
    if (::close (handle) != 0 && ! error)
        error = lastSystemError();
    if (error)
        ::unlink (file.c_str());
    return error;
}

// Short, so that even a target name of the longest length leaves room for it.
std::string temporaryName()
{
    unsigned int number = 0;
    if (::getrandom (&number, sizeof (number), GRND_NONBLOCK) != (ssize_t) sizeof (number))
        number = (unsigned int) std::chrono::steady_clock::now().time_since_epoch().count() ^ (unsigned int) ::getpid();
    char name[32];
    std::snprintf (name, sizeof (name), ".kiv-%08x.tmp", number);
    return name;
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

std::error_code WholeFileWriter::finalTarget (const fs::path& file, fs::path& target)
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
            // Nothing there yet: the file to create.
            target = resolved;
            return {};
        }
        if (! S_ISLNK (status.st_mode))
        {
            target = resolved;
            return {};
        }

        fs::path leadsTo;
        if (const auto error = readLink (resolved, leadsTo))
            return error;
        current = leadsTo.is_absolute() ? leadsTo : resolved.parent_path() / leadsTo;
    }
    return std::make_error_code (std::errc::too_many_symbolic_link_levels);
}

std::error_code WholeFileWriter::replace (const fs::path& file, const void* data, std::size_t size, Flush flush)
{
    fs::path target;
    if (const auto error = finalTarget (file, target))
        return error;

    std::optional<mode_t> permissions;
    struct stat status = {};
    if (::stat (target.c_str(), &status) == 0)
        permissions = status.st_mode & 0777;

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto temporary = target.parent_path() / temporaryName();
        auto error = writeNewFile (temporary, data, size, flush, permissions);
        if (error == std::errc::file_exists)
            continue;
        if (error)
            return error;
        if (::rename (temporary.c_str(), target.c_str()) != 0)
        {
            error = lastSystemError();
            ::unlink (temporary.c_str());
        }
        return error;
    }
    // Names that others keep taking: not a file that is there already.
    return std::make_error_code (std::errc::resource_unavailable_try_again);
}

std::error_code WholeFileWriter::createNew (const fs::path& file, const void* data, std::size_t size, Flush flush)
{
    return writeNewFile (file, data, size, flush, std::nullopt);
}
