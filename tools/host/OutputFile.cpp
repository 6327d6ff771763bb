#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Each of these returns 0 or the system's error number.

int writeAll (int handle, const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    for (size_t done = 0; done < bytes.getSize();)
    {
        const auto written = ::write (handle, data + done, bytes.getSize() - done);
        if (written > 0)
            done += (size_t) written;
        else if (written == 0)
            return EIO;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

int closeAfter (int handle, int problem)
{
    if (::close (handle) != 0 && problem == 0)
        return errno;
    return problem;
}

int writeThrough (const fs::path& path, const juce::MemoryBlock& bytes)
{
    const int handle = ::open (path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return errno;
    return closeAfter (handle, writeAll (handle, bytes));
}

// A new file of a short hidden name in the folder, so that even a target
// name of the longest length leaves room for it. Its handle, or -1 with errno set.
int createTemporary (const fs::path& folder, fs::path& temporary)
{
    std::random_device random;
    constexpr int attempts = 16;
    for (int i = 0; i < attempts; ++i)
    {
        temporary = folder / (".kiv-host-" + juce::String::toHexString ((int) random()).toStdString());
        const int handle = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle >= 0 || errno != EEXIST)
            return handle;
    }
    return -1;
}

int replace (const fs::path& path, const juce::MemoryBlock& bytes)
{
    fs::path temporary;
    const int handle = createTemporary (path.parent_path(), temporary);
    if (handle < 0)
        return errno;

    int problem = writeAll (handle, bytes);
    if (problem == 0 && ::fsync (handle) != 0)
        problem = errno;
    problem = closeAfter (handle, problem);
    if (problem == 0 && ::rename (temporary.c_str(), path.c_str()) != 0)
        problem = errno;
    if (problem != 0)
        ::unlink (temporary.c_str());
    return problem;
}
} // namespace

bool OutputFile::write (const juce::File& file, const juce::MemoryBlock& bytes, juce::String& error)
{
    fs::path path (file.getFullPathName().toStdString());
    struct stat status = {};
    int problem = 0;
    if (::stat (path.c_str(), &status) == 0 && ! S_ISREG (status.st_mode))
    {
        problem = writeThrough (path, bytes);
    }
    else
    {
        // A link to a file stays a link: the file it leads to is replaced.
        std::error_code missing;
        if (auto target = fs::canonical (path, missing); ! missing)
            path = target;
        problem = replace (path, bytes);
    }

    if (problem == 0)
        return true;
    error = "cannot write " + file.getFullPathName() + ": " + juce::String (std::strerror (problem));
    return false;
}
