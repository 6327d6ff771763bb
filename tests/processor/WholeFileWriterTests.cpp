#include "FileContents.h"
#include "WholeFileWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

void writeText (const fs::path& file, const std::string& text, fs::perms permissions = fs::perms (0644))
{
    fs::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary) << text;
    fs::permissions (file, permissions);
}

unsigned permissionsOf (const fs::path& file)
{
    struct stat status = {};
    return ::stat (file.c_str(), &status) == 0 ? (unsigned) (status.st_mode & 0777) : 0u;
}

std::vector<std::string> temporaryFilesIn (const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator (folder))
        if (entry.path().filename().string().rfind (".kiv-", 0) == 0)
            found.push_back (entry.path().string());
    return found;
}
} // namespace

// Every kind of thing that may stand at the path: the file that the system
// finally reaches is replaced or created, with the old file's permission
// bits; the links on the way stay as they were.
TEST (WholeFileWriter, ReplacesTheFileALinkFinallyLeadsTo)
{
    struct Case
    {
        const char* name;
        std::function<void (const fs::path& base)> prepare; // makes base/"file"
        const char* written;                                // relative to base; nothing when refused
        unsigned permissions;
    };
    const Case cases[] = {
        { "missing", [] (const fs::path&) {}, "file", 0 },
        { "a file of mode 0600", [] (const fs::path& b) { writeText (b / "file", "old", fs::perms (0600)); }, "file",
          0600 },
        { "a file of mode 0755", [] (const fs::path& b) { writeText (b / "file", "old", fs::perms (0755)); }, "file",
          0755 },
        { "an absolute link into another folder",
          [] (const fs::path& b)
          {
              writeText (b / "dotfiles/target", "old", fs::perms (0640));
              fs::create_symlink (b / "dotfiles/target", b / "file");
          },
          "dotfiles/target", 0640 },
        { "a chain of relative links",
          [] (const fs::path& b)
          {
              writeText (b / "deep/target", "old");
              fs::create_symlink ("hop", b / "file");
              fs::create_symlink ("deep/target", b / "hop");
          },
          "deep/target", 0644 },
        { "a link that leads nowhere yet",
          [] (const fs::path& b)
          {
              fs::create_directory (b / "dotfiles");
              fs::create_symlink ("dotfiles/target", b / "file");
          },
          "dotfiles/target", 0 },
        // The system follows "linked" before it goes up: to real/, not to base/.
        { "a link through a linked folder and \"..\"",
          [] (const fs::path& b)
          {
              fs::create_directories (b / "real/sub");
              fs::create_symlink ("real/sub", b / "linked");
              writeText (b / "real/target", "old");
              fs::create_symlink ("linked/../target", b / "file");
          },
          "real/target", 0644 },
        { "a link to itself", [] (const fs::path& b) { fs::create_symlink ("file", b / "file"); }, nullptr, 0 },
        { "a folder", [] (const fs::path& b) { fs::create_directory (b / "file"); }, nullptr, 0 },
    };

    const auto base = fs::temp_directory_path() / ("kiv-whole-file-" + std::to_string (::getpid()));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fs::remove_all (base);
        fs::create_directories (base);
        c.prepare (base);
        const auto linkBefore =
            fs::is_symlink (fs::symlink_status (base / "file")) ? fs::read_symlink (base / "file") : fs::path();

        const std::string text = "new text";
        const auto error =
            WholeFileWriter::replace (base / "file", text.data(), text.size(), WholeFileWriter::Flush::toDisk);

        if (c.written == nullptr)
        {
            EXPECT_TRUE (error);
        }
        else
        {
            EXPECT_FALSE (error) << error.message();
            EXPECT_EQ (FileContents::of (base / c.written), text);
            if (c.permissions != 0)
            {
                EXPECT_EQ (permissionsOf (base / c.written), c.permissions);
            }
        }
        if (! linkBefore.empty())
        {
            EXPECT_EQ (fs::read_symlink (base / "file"), linkBefore);
        }
        EXPECT_TRUE (temporaryFilesIn (base).empty()) << temporaryFilesIn (base).front();
    }
    fs::remove_all (base);
}
