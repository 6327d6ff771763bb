#include "FileContents.h"
#include "ForkedChild.h"
#include "WholeFileWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// Gives a file or link to another user, where the test may: false when it cannot.
bool giveAway (const fs::path& path)
{
    uid_t other = 0;
    gid_t group = 0;
    return ::geteuid() == 0 && ForkedChild::findUnprivilegedUser (other, group) &&
           ::lchown (path.c_str(), other, group) == 0;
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
        // Anything but a regular file is left as it is, however it is reached.
        { "a link to itself", [] (const fs::path& b) { fs::create_symlink ("file", b / "file"); }, nullptr, 0 },
        { "a folder", [] (const fs::path& b) { fs::create_directory (b / "file"); }, nullptr, 0 },
        { "a FIFO", [] (const fs::path& b) { ::mkfifo ((b / "file").c_str(), 0644); }, nullptr, 0 },
        { "a link to a FIFO",
          [] (const fs::path& b)
          {
              ::mkfifo ((b / "fifo").c_str(), 0644);
              fs::create_symlink ("fifo", b / "file");
          },
          nullptr, 0 },
        { "a link to a folder of the user's",
          [] (const fs::path& b)
          {
              writeText (b / "song/take.txt", "take");
              fs::create_symlink (b / "song", b / "file");
          },
          nullptr, 0 },
        // As /dev/null is; a node made here, where the test may make one.
        { "a link to a device",
          [] (const fs::path& b)
          {
              if (::mknod ((b / "null").c_str(), S_IFCHR | 0666, ::makedev (1, 3)) == 0)
                  fs::create_symlink ("null", b / "file");
          },
          nullptr, 0 },
        // Followed only where the system would follow it when it protects
        // links, as in /tmp; a link the test can give away.
        { "another user's link in a shared folder with the sticky bit",
          [] (const fs::path& b)
          {
              fs::permissions (b, fs::perms (01777));
              writeText (b / "mine", "old");
              fs::create_symlink (b / "mine", b / "file");
              if (! giveAway (b / "file"))
                  fs::remove (b / "file");
          },
          nullptr, 0 },
        { "a link on the way through another user's link to a folder, in a shared folder",
          [] (const fs::path& b)
          {
              fs::permissions (b, fs::perms (01777));
              writeText (b / "real/target", "old");
              fs::create_directory_symlink (b / "real", b / "linked");
              fs::create_symlink ("linked/target", b / "file");
              if (! giveAway (b / "linked"))
                  fs::remove (b / "file");
          },
          nullptr, 0 },
        // The system opens it for writing there only when the folder is theirs.
        { "another user's file in a shared folder",
          [] (const fs::path& b)
          {
              fs::permissions (b, fs::perms (01777));
              writeText (b / "file", "theirs");
              if (! giveAway (b / "file"))
                  fs::remove (b / "file");
          },
          nullptr, 0 },
        { "another user's file in their shared folder",
          [] (const fs::path& b)
          {
              fs::permissions (b, fs::perms (01777));
              writeText (b / "file", "theirs", fs::perms (0640));
              if (! giveAway (b) || ! giveAway (b / "file"))
                  fs::remove (b / "file");
          },
          "file", 0640 },
    };

    const auto base = fs::temp_directory_path() / ("kiv-whole-file-" + std::to_string (::getpid()));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fs::remove_all (base);
        fs::create_directories (base);
        c.prepare (base);
        // What this machine does not let the test make.
        if (c.written == nullptr && ! fs::exists (fs::symlink_status (base / "file")))
            continue;
        const auto linkBefore =
            fs::is_symlink (fs::symlink_status (base / "file")) ? fs::read_symlink (base / "file") : fs::path();
        const auto before = FileContents::ofFolder (base);
        std::error_code noType;
        const auto typeBefore = fs::status (base / "file", noType).type();

        const std::string text = "new text";
        const auto error = WholeFileWriter::replace (base / "file", text.data(), text.size());

        if (c.written == nullptr)
        {
            EXPECT_TRUE (error);
            EXPECT_EQ (fs::status (base / "file", noType).type(), typeBefore);
            EXPECT_EQ (FileContents::ofFolder (base), before);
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

// Nothing is ever replaced by a move: not a file, not a folder, however empty.
TEST (WholeFileWriter, MovesWithoutReplacingAnything)
{
    const auto base = fs::temp_directory_path() / ("kiv-move-" + std::to_string (::getpid()));
    const std::pair<const char*, std::function<void (const fs::path&)>> targets[] = {
        { "nothing", [] (const fs::path&) {} },
        { "an empty folder", [] (const fs::path& to) { fs::create_directory (to); } },
        { "a file", [] (const fs::path& to) { writeText (to, "mine"); } },
    };
    for (const bool folder : { false, true })
        for (const auto& [kind, prepare] : targets)
        {
            SCOPED_TRACE (std::string (folder ? "a folder onto " : "a file onto ") + kind);
            fs::remove_all (base);
            fs::create_directories (base);
            if (folder)
                writeText (base / "from/inside", "moved");
            else
                writeText (base / "from", "moved");
            prepare (base / "to");
            const auto before = FileContents::ofFolder (base);
            const bool free = before.count ("to") == 0;

            const auto error = WholeFileWriter::moveWithoutReplacing (base / "from", base / "to");
            if (free)
            {
                EXPECT_FALSE (error) << error.message();
                EXPECT_EQ (FileContents::of (folder ? base / "to/inside" : base / "to"), "moved");
            }
            else
            {
                EXPECT_EQ (error, std::errc::file_exists);
                EXPECT_EQ (FileContents::ofFolder (base), before);
            }
        }
    fs::remove_all (base);
}

// A write clears what writes killed before they were done left in its
// folder. Of the writer's own names, only what nobody holds any more goes: a
// file that a living writer holds stays, and so does everything of other
// names or other kinds, and a file of another user's, where the test can
// give one away.
TEST (WholeFileWriter, AWriteRemovesOnlyAbandonedTemporaryFiles)
{
    const auto base = fs::temp_directory_path() / ("kiv-abandoned-" + std::to_string (::getpid()));
    fs::remove_all (base);
    for (const char* name : { ".kiv-0badc0de.tmp", ".kiv-5ca1ab1e.tmp", ".kiv-notes.tmp", ".kiv-0badc0de.tmp.txt",
                              "KIV-Sorvik_temp1a2b3c4d.xml", ".kiv-00c0ffee.tmp/inside", ".kiv-0000dead.tmp" })
        writeText (base / name, "kept");
    fs::create_symlink (base / "KIV-Sorvik_temp1a2b3c4d.xml", base / ".kiv-0000beef.tmp");
    const int writing = ::open ((base / ".kiv-5ca1ab1e.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ (::flock (writing, LOCK_EX), 0);
    const bool othersFile = giveAway (base / ".kiv-0000dead.tmp");
    if (! othersFile)
        fs::remove (base / ".kiv-0000dead.tmp");

    const std::string text = "new text";
    const auto error = WholeFileWriter::replace (base / "written", text.data(), text.size());
    ::close (writing);
    EXPECT_FALSE (error) << error.message();

    std::vector<std::string> left;
    for (const auto& [name, bytes] : FileContents::ofFolder (base))
        left.push_back (name);
    std::vector<std::string> expected { ".kiv-0000beef.tmp",           ".kiv-00c0ffee.tmp",
                                        ".kiv-00c0ffee.tmp/inside",    ".kiv-0badc0de.tmp.txt",
                                        ".kiv-5ca1ab1e.tmp",           ".kiv-notes.tmp",
                                        "KIV-Sorvik_temp1a2b3c4d.xml", "written" };
    if (othersFile)
        expected.insert (expected.begin() + 1, ".kiv-0000dead.tmp");
    EXPECT_EQ (left, expected);
    fs::remove_all (base);
}

// A hold is only of the file that the name names: one whose name has gone,
// or come to name another file, between the opening and the lock is not the
// writer's to keep or clear.
TEST (WholeFileWriter, HoldsOnlyWhatItsNameStillNames)
{
    const auto base = fs::temp_directory_path() / ("kiv-hold-" + std::to_string (::getpid()));
    struct Case
    {
        const char* nameNow;
        std::function<void (const fs::path& name)> change;
        bool held;
    };
    const Case cases[] = {
        { "the same file", [] (const fs::path&) {}, true },
        { "gone", [] (const fs::path& name) { fs::remove (name); }, false },
        { "another file",
          [] (const fs::path& name)
          {
              writeText (name.string() + ".other", "another");
              fs::rename (name.string() + ".other", name);
          },
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.nameNow);
        fs::remove_all (base);
        writeText (base / "held", "mine");
        const int handle = ::open ((base / "held").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE (handle, 0);
        c.change (base / "held");

        const auto hold = WholeFileWriter::holdExclusively (handle, base / "held");
        ::close (handle);
        if (c.held)
        {
            EXPECT_FALSE (hold) << hold.message();
        }
        else
        {
            EXPECT_EQ (hold, std::errc::no_such_file_or_directory);
        }
    }
    fs::remove_all (base);
}

// Where others may rename entries (a folder anyone may write into, without
// the sticky bit), any file of the user's could have been given a temporary
// file's name: nothing is removed there. Where only the user and root may,
// an abandoned file goes.
TEST (WholeFileWriter, NothingIsClearedWhereOthersMayRenameFiles)
{
    const auto base = fs::temp_directory_path() / ("kiv-renamed-" + std::to_string (::getpid()));
    const std::pair<unsigned, bool> folders[] = { { 0755, true }, { 01777, true }, { 0777, false }, { 0757, false } };
    for (const auto& [mode, cleared] : folders)
    {
        SCOPED_TRACE (mode);
        fs::remove_all (base);
        writeText (base / ".kiv-0badc0de.tmp", "a file of the user's, renamed by another");
        fs::permissions (base, fs::perms (mode));

        const std::string text = "new text";
        const auto error = WholeFileWriter::replace (base / "written", text.data(), text.size());
        EXPECT_FALSE (error) << error.message();
        EXPECT_EQ (fs::exists (base / ".kiv-0badc0de.tmp"), ! cleared);
    }
    fs::remove_all (base);
}

// A host run by root saves a user's file: it stays the user's, so that the
// user's own runs can still read and save it.
TEST (WholeFileWriter, AReplacedFileKeepsItsOwner)
{
    const auto base = fs::temp_directory_path() / ("kiv-owner-" + std::to_string (::getpid()));
    fs::remove_all (base);
    writeText (base / "file", "old", fs::perms (0600));
    if (! giveAway (base / "file"))
        GTEST_SKIP() << "no other user to give the file to";
    struct stat before = {};
    ASSERT_EQ (::stat ((base / "file").c_str(), &before), 0);

    const std::string text = "new text";
    const auto error = WholeFileWriter::replace (base / "file", text.data(), text.size());
    EXPECT_FALSE (error) << error.message();
    struct stat after = {};
    ASSERT_EQ (::stat ((base / "file").c_str(), &after), 0);
    EXPECT_EQ (FileContents::of (base / "file"), text);
    EXPECT_NE (after.st_ino, before.st_ino);
    EXPECT_EQ (after.st_uid, before.st_uid);
    EXPECT_EQ (after.st_gid, before.st_gid);
    EXPECT_EQ (after.st_mode & 07777, 0600u);
    fs::remove_all (base);
}

// Folders are made where the system reaches them, through the user's links,
// and never through another user's link in a shared folder with the sticky
// bit, where the system does not follow it when it protects links.
TEST (WholeFileWriter, MakesFoldersOnlyWhereTheSystemWouldFollowLinks)
{
    struct Case
    {
        const char* name;
        std::function<void (const fs::path& base)> prepare; // makes base/"link" where it is wanted
        const char* made;                                   // where base/"link"/"new" lands; nothing when refused
    };
    const Case cases[] = {
        { "missing on the way", [] (const fs::path& b) { fs::create_directory (b / "link"); }, "link/new" },
        { "through the user's link",
          [] (const fs::path& b)
          {
              fs::create_directory (b / "real");
              fs::create_directory_symlink (b / "real", b / "link");
          },
          "real/new" },
        { "through another user's link in a shared folder",
          [] (const fs::path& b)
          {
              fs::permissions (b, fs::perms (01777));
              fs::create_directory (b / "real");
              fs::create_directory_symlink (b / "real", b / "link");
              if (! giveAway (b / "link"))
                  fs::remove (b / "link");
          },
          nullptr },
    };
    const auto base = fs::temp_directory_path() / ("kiv-folders-" + std::to_string (::getpid()));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fs::remove_all (base);
        fs::create_directories (base);
        c.prepare (base);
        // What this machine does not let the test make.
        if (! fs::exists (fs::symlink_status (base / "link")))
            continue;

        const auto error = WholeFileWriter::createFolders (base / "link" / "new" / "deeper");
        if (c.made == nullptr)
        {
            EXPECT_EQ (error, std::errc::permission_denied);
            EXPECT_TRUE (fs::is_empty (base / "real"));
        }
        else
        {
            EXPECT_FALSE (error) << error.message();
            EXPECT_TRUE (fs::is_directory (base / c.made / "deeper"));
        }
    }
    fs::remove_all (base);
}

// A path that names an open descriptor of the process, in any spelling the
// system takes, through the process's own folder below /proc or one of its
// threads', is not followed to what the descriptor leads to.
TEST (WholeFileWriter, NamesOfOwnDescriptorsAreNotFollowed)
{
    const auto base = fs::temp_directory_path() / ("kiv-descriptor-" + std::to_string (::getpid()));
    fs::remove_all (base);
    writeText (base / "log", "earlier lines\n");
    const int handle = ::open ((base / "log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE (handle, 0);
    fs::create_symlink ("/dev/fd/" + std::to_string (handle), base / "link");
    // A thread's folder stays only while it runs: one that waits.
    std::promise<void> finish;
    std::promise<pid_t> started;
    std::thread waiting (
        [&]
        {
            started.set_value (::gettid());
            finish.get_future().wait();
        });
    const auto running = started.get_future().get();

    const auto number = std::to_string (handle);
    const auto process = std::to_string (::getpid());
    for (const auto& path : { "/dev/fd/" + number, "/proc/self/fd/" + number, "/proc/thread-self/fd/" + number,
                              "/proc/" + process + "/task/" + std::to_string (running) + "/fd/" + number,
                              "/proc/" + std::to_string (running) + "/fd/" + number, (base / "link").string() })
    {
        SCOPED_TRACE (path);
        WholeFileWriter::Target target;
        const auto error = WholeFileWriter::whatStandsAt (path, target);
        EXPECT_FALSE (error) << error.message();
        EXPECT_EQ (target.descriptor, handle);
        EXPECT_EQ (target.kind, WholeFileWriter::Kind::other);
    }
    finish.set_value();
    waiting.join();
    ::close (handle);
    fs::remove_all (base);
}
