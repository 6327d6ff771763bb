#include "UnreadableCopies.h"

#include "WholeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

struct Copy
{
    long long number;
    fs::path path;
};

std::string copyPrefix (const fs::path& file)
{
    return file.filename().string() + ".unreadable";
}

// As many digits as the next number can still have: a copy that stands
// beside the file is always counted, so its name is never tried again.
constexpr std::size_t maxDigits = 18;

// "" is the first copy, "-N" the N-th from the second on, as the store
// writes them: no sign, no leading zero. Anything else is not a copy.
bool readNumber (const std::string& suffix, long long& number)
{
    if (suffix.empty())
    {
        number = 1;
        return true;
    }
    if (suffix.size() < 2 || suffix.size() > 1 + maxDigits || suffix[0] != '-' || suffix[1] == '0' ||
        ! std::all_of (suffix.begin() + 1, suffix.end(), [] (char c) { return c >= '0' && c <= '9'; }))
        return false;
    number = std::stoll (suffix.substr (1));
    return number >= 2;
}

// The copies beside the file, oldest first.
std::vector<Copy> copiesOf (const fs::path& file)
{
    const auto prefix = copyPrefix (file);
    std::vector<Copy> copies;
    std::error_code error;
    for (fs::directory_iterator it (file.parent_path(), error), end; ! error && it != end; it.increment (error))
    {
        const auto name = it->path().filename().string();
        long long number = 0;
        if (name.rfind (prefix, 0) == 0 && readNumber (name.substr (prefix.size()), number))
            copies.push_back ({ number, it->path() });
    }
    std::sort (copies.begin(), copies.end(), [] (const Copy& a, const Copy& b) { return a.number < b.number; });
    return copies;
}

// Newest first, every copy after the allowed number or size goes; the newest
// always stays. Only files of the user the process runs as: a folder that
// stood in the file's place, or another user's file, is kept.
void removeOldest (const fs::path& file)
{
    auto copies = copiesOf (file);
    std::reverse (copies.begin(), copies.end());
    int kept = 0;
    std::uintmax_t keptBytes = 0;
    for (const auto& copy : copies)
    {
        struct stat status = {};
        if (::lstat (copy.path.c_str(), &status) != 0 || ! S_ISREG (status.st_mode) || status.st_uid != ::geteuid())
            continue;
        const auto size = (std::uintmax_t) status.st_size;
        if (kept > 0 && (kept >= UnreadableCopies::maxCopies || keptBytes + size > UnreadableCopies::maxBytes))
        {
            WholeFileWriter::removeOwn (copy.path);
            continue;
        }
        ++kept;
        keptBytes += size;
    }
}
} // namespace

bool UnreadableCopies::setAside (const WholeFileWriter::Target& read, const std::string& name)
{
    const auto& file = read.path;
    // The copies' names, beside the file: never after a file a link leads to.
    const auto named = file.parent_path() / name;
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        // Only the file that was read: whatever came in its place since stays.
        struct stat status = {};
        if (::lstat (file.c_str(), &status) != 0)
            return errno == ENOENT;
        if (! S_ISREG (status.st_mode) || status.st_dev != read.device || status.st_ino != read.inode)
            return false;
        const auto copies = copiesOf (named);
        const auto number = copies.empty() ? 1 : copies.back().number + 1;
        const auto copy =
            file.parent_path() / (copyPrefix (named) + (number == 1 ? "" : "-" + std::to_string (number)));
        const auto error = WholeFileWriter::moveWithoutReplacing (file, copy);
        // Another instance took the name first.
        if (error == std::errc::file_exists)
            continue;
        if (error)
            return error == std::errc::no_such_file_or_directory;
        // Another file may have come to the name between the look and the
        // move (a backup put back): that one goes back and is read.
        if (::lstat (copy.c_str(), &status) == 0 && (status.st_dev != read.device || status.st_ino != read.inode))
        {
            WholeFileWriter::moveWithoutReplacing (copy, file);
            return false;
        }
        removeOldest (named);
        return true;
    }
    return false;
}

std::optional<mode_t> UnreadableCopies::permissionsOfNewest (const fs::path& file)
{
    const auto copies = copiesOf (file);
    struct stat status = {};
    if (copies.empty() || ::lstat (copies.back().path.c_str(), &status) != 0 || ! S_ISREG (status.st_mode))
        return std::nullopt;
    return status.st_mode & 0777;
}
