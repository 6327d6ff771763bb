#pragma once

#include <filesystem>
#include <map>
#include <string>

// What files and folders hold, for tests to compare byte for byte.
struct FileContents
{
    // The whole file's bytes; empty when it cannot be read.
    static std::string of (const std::filesystem::path& file);

    // Everything below a folder, by path relative to it: a file's bytes, or
    // "folder" for anything else (a folder, a FIFO, a link to no file).
    // Links to folders are not followed.
    static std::map<std::string, std::string> ofFolder (const std::filesystem::path& folder);
};
