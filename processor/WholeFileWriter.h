#pragma once

#include <cstddef>
#include <filesystem>
#include <system_error>

// Puts whole files on the disk: written through a hidden temporary file with
// a short name of its own in the target's folder, which takes the target's
// place only once every byte is written, so a failed write leaves the old
// file as it was and every name the file system takes can be written. A
// symbolic link stays a link: the file it finally leads to is the one
// replaced, or created when the link dangles. A replaced file keeps its
// permission bits. Knows nothing of the framework, so that the plug-in and
// the tools share it.
struct WholeFileWriter
{
    enum class Flush
    {
        toDisk,
        whenTheSystemWants
    };

    // Replaces the file, or creates it; the system's error when it could not be written.
    static std::error_code replace (const std::filesystem::path& file, const void* data, std::size_t size, Flush flush);

    // A new file with all of the bytes in it, or none at all; an error when the name is taken.
    static std::error_code createNew (const std::filesystem::path& file, const void* data, std::size_t size,
                                      Flush flush);

    // Writes every byte to an open file, through short writes and interruptions.
    static std::error_code writeAll (int handle, const void* data, std::size_t size);

    // The file that a path finally names as the system follows it: every link
    // on the way resolved, the file's own links too, even when the last one
    // leads nowhere yet. An error when a folder on the way is missing or the
    // links go round in a circle.
    static std::error_code finalTarget (const std::filesystem::path& file, std::filesystem::path& target);
};
