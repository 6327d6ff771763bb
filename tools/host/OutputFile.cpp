#include "OutputFile.h"

#include "WholeFileWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// The descriptors the caller handed over, as they were when the host started.
std::vector<std::pair<int, struct stat>>& callersDescriptors()
{
    static std::vector<std::pair<int, struct stat>> descriptors;
    return descriptors;
}

// Whether the descriptor is one the caller opened, not one the host or the
// framework opened since under the same number.
bool isCallers (int descriptor)
{
    struct stat now = {};
    if (::fstat (descriptor, &now) != 0)
        return false;
    for (const auto& [number, status] : callersDescriptors())
        if (number == descriptor)
            return status.st_dev == now.st_dev && status.st_ino == now.st_ino;
    return false;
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
    WholeFileWriter::Target target;
    if (const auto error = WholeFileWriter::whatStandsAt (path, target))
        return error.value();
    // The caller opened it, with its own flags: ">" has emptied a file, ">>"
    // appends to it, and its other writes go on around the WAV.
    if (target.descriptor >= 0)
        return isCallers (target.descriptor)
                   ? WholeFileWriter::writeAll (target.descriptor, bytes.getData(), bytes.getSize()).value()
                   : EBADF;
    if (! target.writable)
        return EACCES;
    int problem = 0;
    if (target.kind == WholeFileWriter::Kind::other && writeThrough (target, bytes, problem))
        return problem;
    return WholeFileWriter::replace (path, bytes.getData(), bytes.getSize()).value();
}
} // namespace

void OutputFile::keepCallersDescriptors()
{
    auto& descriptors = callersDescriptors();
    descriptors.clear();
    for (int descriptor = 0; descriptor < maxCallersDescriptor; ++descriptor)
    {
        struct stat status = {};
        if (::fstat (descriptor, &status) == 0)
            descriptors.emplace_back (descriptor, status);
    }
}

bool OutputFile::write (const juce::File& file, const juce::MemoryBlock& bytes, juce::String& error)
{
    const auto problem = writeOutput (fs::path (file.getFullPathName().toStdString()), bytes);
    if (problem == 0)
        return true;
    error = "cannot write " + file.getFullPathName() + ": " + juce::String (std::strerror (problem));
    return false;
}
