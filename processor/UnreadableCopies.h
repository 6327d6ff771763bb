#pragma once

#include "WholeFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/types.h>

// Keeps files that the plug-in cannot read beside them, as they were found,
// under numbered names of its own ("name.unreadable", "name.unreadable-2",
// ...), so that nothing is written over what a user may still want. Only the
// newest few are kept, so that a file damaged over and over cannot fill the
// disk.
struct UnreadableCopies
{
    static constexpr int maxCopies = 5;
    // The copy just made is kept whatever its size; older ones go once the
    // copies together would hold more than this.
    static constexpr std::uintmax_t maxBytes = 16 * 1024 * 1024;

    // Moves the regular file that was read (of a link, the file it leads to;
    // the link stays) to the next copy's name beside it, named after the
    // given name whatever the file it leads to is called, then lets the
    // oldest copies of that name go. True when the file is out of the way: moved, or already gone
    // (another instance set it aside first). False when it stays where it is,
    // and when something else has come in its place since it was read: that
    // stays where it is, or goes back there.
    static bool setAside (const WholeFileWriter::Target& read, const std::string& name);

    // The permission bits of the copy set aside last, for a new file in its
    // place; the copies are of the file's name in its folder.
    static std::optional<mode_t> permissionsOfNewest (const std::filesystem::path& file);
};
