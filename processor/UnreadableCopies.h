#pragma once

#include <cstdint>
#include <filesystem>

// Keeps files that the plug-in cannot read beside them, as they were found,
// under numbered names ("name.unreadable", "name.unreadable-2", ...), so that
// nothing is written over what a user may still want. Only the newest few
// are kept, so that a file damaged over and over cannot fill the disk.
struct UnreadableCopies
{
    static constexpr int maxCopies = 5;
    // The copy just made is kept whatever its size; older ones go once the
    // copies together would hold more than this.
    static constexpr std::uintmax_t maxBytes = 16 * 1024 * 1024;

    // Moves the regular file that the path finally names (the link stays) to
    // the next copy's name beside it, then lets the oldest copies go. True
    // when the file is out of the way: moved, or already gone (another
    // instance set it aside first). False when it stays where it is: it could
    // not be moved, or the path leads to anything but a regular file, which
    // is left as it is.
    static bool setAside (const std::filesystem::path& path);
};
