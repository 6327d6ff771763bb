/*
 * Reads files as raw bytes and maps each entry below a folder, by relative path, to its bytes or
 * to "folder".
 */
#include "FileContents.h"

#include <fstream>
#include <iterator>

std::string FileContents::of (const std::filesystem::path& file)
{
    std::ifstream stream (file, std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (stream), {});
}

std::map<std::string, std::string> FileContents::ofFolder (const std::filesystem::path& folder)
{
    std::map<std::string, std::string> entries;
    std::error_code unreachable; // a link to itself, say
    // The error-code overload answers false rather than throwing when an entry cannot be examined,
    // so such an entry counts as "folder".
    for (const auto& entry : std::filesystem::recursive_directory_iterator (folder))
        entries[entry.path().lexically_relative (folder).string()] =
            entry.is_regular_file (unreachable) ? of (entry.path()) : "folder";
    return entries;
}
