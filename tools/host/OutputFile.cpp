#include "OutputFile.h"

#include "WholeFileWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// 0 or the system's error number.
int writeThrough (const fs::path& path, const juce::MemoryBlock& bytes)
{
    const int handle = ::open (path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return errno;
    int problem = WholeFileWriter::writeAll (handle, bytes.getData(), bytes.getSize()).value();
    if (::close (handle) != 0 && problem == 0)
        problem = errno;
    return problem;
}
} // namespace

bool OutputFile::write (const juce::File& file, const juce::MemoryBlock& bytes, juce::String& error)
{
    const fs::path path (file.getFullPathName().toStdString());
    WholeFileWriter::Target target;
    int problem = WholeFileWriter::whatStandsAt (path, target).value();
    if (problem == 0 && target.kind == WholeFileWriter::Kind::other)
        problem = writeThrough (target.path, bytes);
    else if (problem == 0)
        problem = WholeFileWriter::replace (path, bytes.getData(), bytes.getSize()).value();

    if (problem == 0)
        return true;
    error = "cannot write " + file.getFullPathName() + ": " + juce::String (std::strerror (problem));
    return false;
}
