#include "OutputFile.h"

#include "WholeFileWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Writes through what the system opens at the path, with the system's error
// number, or 0, in problem. Nothing is written into a regular file found
// there at that moment: false, and that file goes the whole-file way.
bool writeThrough (const fs::path& path, const juce::MemoryBlock& bytes, int& problem)
{
    const int handle = ::open (path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
    {
        problem = errno;
        return true;
    }
    struct stat status = {};
    if (::fstat (handle, &status) == 0 && S_ISREG (status.st_mode))
    {
        ::close (handle);
        return false;
    }
    problem = WholeFileWriter::writeAll (handle, bytes.getData(), bytes.getSize()).value();
    if (::close (handle) != 0 && problem == 0)
        problem = errno;
    return true;
}
} // namespace

bool OutputFile::write (const juce::File& file, const juce::MemoryBlock& bytes, juce::String& error)
{
    const fs::path path (file.getFullPathName().toStdString());
    // The system says what stands at the path: only it follows the links of
    // /dev/fd to a pipe, whose text names no file.
    struct stat status = {};
    int problem = 0;
    if (::stat (path.c_str(), &status) != 0 || S_ISREG (status.st_mode) || ! writeThrough (path, bytes, problem))
        problem = WholeFileWriter::replace (path, bytes.getData(), bytes.getSize()).value();

    if (problem == 0)
        return true;
    error = "cannot write " + file.getFullPathName() + ": " + juce::String (std::strerror (problem));
    return false;
}
