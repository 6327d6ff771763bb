#include "OutputFile.h"

#include "WholeFileWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A descriptor number as the system names it in its descriptor folders: digits, no leading zero.
std::optional<int> descriptorNumber (const std::string& text)
{
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0') ||
        text.find_first_not_of ("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi (text);
}

// The descriptor of this process that the path names (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N), if it names one.
std::optional<int> descriptorNamedBy (const fs::path& path)
{
    const auto text = path.string();
    if (text == "/dev/stdin")
        return 0;
    if (text == "/dev/stdout")
        return 1;
    if (text == "/dev/stderr")
        return 2;
    const auto folder = path.parent_path().string();
    const auto self = "/proc/" + std::to_string (::getpid()) + "/fd";
    if (folder == "/dev/fd" || folder == "/proc/self/fd" || folder == "/proc/thread-self/fd" || folder == self)
        return descriptorNumber (path.filename().string());
    return std::nullopt;
}

// Writes through what stands at the resolved path, with the system's error
// number, or 0. Nothing is written into a regular file found there at that
// moment: false, and that file goes the whole-file way.
bool writeThrough (const WholeFileWriter::Target& target, const juce::MemoryBlock& bytes, int& problem)
{
    const int handle = WholeFileWriter::openWithoutLinks (target.path, O_WRONLY | O_NOCTTY);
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

int writeOutput (const fs::path& path, const juce::MemoryBlock& bytes)
{
    // The caller opened it, with its own flags: ">" has emptied a file,
    // ">>" appends to it. Its other writes go on around the WAV.
    if (const auto descriptor = descriptorNamedBy (path))
        return WholeFileWriter::writeAll (*descriptor, bytes.getData(), bytes.getSize()).value();

    WholeFileWriter::Target target;
    if (const auto error = WholeFileWriter::whatStandsAt (path, target))
        return error.value();
    if (! target.writable)
        return EACCES;
    int problem = 0;
    if (target.kind == WholeFileWriter::Kind::other && writeThrough (target, bytes, problem))
        return problem;
    return WholeFileWriter::replace (path, bytes.getData(), bytes.getSize()).value();
}
} // namespace

bool OutputFile::write (const juce::File& file, const juce::MemoryBlock& bytes, juce::String& error)
{
    const auto problem = writeOutput (fs::path (file.getFullPathName().toStdString()), bytes);
    if (problem == 0)
        return true;
    error = "cannot write " + file.getFullPathName() + ": " + juce::String (std::strerror (problem));
    return false;
}
