// Where kiv-host writes what it is asked for: through a descriptor the
// caller opened, a FIFO or a device, which stays what it is; over a regular
// file whole or not at all, keeping its permissions; through a link, which
// stays a link; in a shared folder, only where the system would write.

#include "FileContents.h"
#include "ForkedChild.h"
#include "HostProcess.h"
#include "RenderedAudio.h"
#include "SpawnedProcess.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr int renderedSamples = 24000; // half a second at 48 kHz

// Half a second of a held note through the built VST3, written where the options say.
std::vector<std::string> render (const std::vector<std::string>& outputs)
{
    std::vector<std::string> arguments { "render", KIV_VST3_BUNDLE, "--phrase", "mono", "--length", "0.5" };
    arguments.insert (arguments.end(), outputs.begin(), outputs.end());
    return arguments;
}

// Byte for byte; what differs is told by size, since the bytes may be binary.
testing::AssertionResult sameBytes (const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual.size() << " bytes unlike the " << expected.size() << " expected";
}

std::vector<std::string> namesIn (const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator (folder))
        names.push_back (entry.path().filename().string());
    std::sort (names.begin(), names.end());
    return names;
}

// Runs kiv-host while reading the FIFO as a program on its other end would;
// what came through it.
std::string runReadingFifo (const fs::path& fifo, const std::vector<std::string>& arguments, HostProcess::Result& run)
{
    // Open before the host starts, so that its open for writing finds a reader.
    const int reader = ::open (fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0)
        throw std::runtime_error ("cannot open " + fifo.string());

    std::atomic<bool> ended { false };
    std::string delivered;
    std::thread reading (
        [&]
        {
            char buffer[1 << 16];
            for (;;)
            {
                // Looked at before reading: once the host has ended, all it wrote is in the FIFO.
                const bool hostEnded = ended;
                const auto count = ::read (reader, buffer, sizeof (buffer));
                if (count > 0)
                {
                    delivered.append (buffer, (size_t) count);
                }
                else if (count == 0)
                {
                    // No writer: the host has not opened the FIFO yet, or is done with it.
                    if (hostEnded)
                        return;
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                }
                else if (errno == EAGAIN)
                {
                    pollfd waiting { reader, POLLIN, 0 };
                    ::poll (&waiting, 1, 100);
                }
                else if (errno != EINTR)
                {
                    return;
                }
            }
        });
    run = HostProcess::run (arguments);
    ended = true;
    reading.join();
    ::close (reader);
    return delivered;
}

// Files of this process and the programs it starts may grow no larger than
// given while the object lives. The signal that would end a program at the
// limit is ignored, so that its write fails instead.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &saved);
        auto limited = saved;
        limited.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limited);
        savedAction = std::signal (SIGXFSZ, SIG_IGN);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, savedAction);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit saved {};
    void (*savedAction) (int) = SIG_DFL;
};
} // namespace

// As `--out /dev/null` is: the device must stay, or every other program that writes to it fails.
TEST (OutputFileTest, AFifoIsWrittenThroughAndStaysAFifo)
{
    for (const std::string option : { "--out", "--midi-out", "--save-state" })
    {
        SCOPED_TRACE (option);
        const TemporaryFolder folder;
        const auto fifo = folder / "fifo";
        const auto regular = folder / "regular";
        ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
        const auto outputs = [&] (const fs::path& target)
        {
            if (option == "--out")
                return render ({ "--out", target.string() });
            return render ({ "--out", (folder / "audio.wav").string(), option, target.string() });
        };

        const auto toFile = HostProcess::run (outputs (regular));
        ASSERT_EQ (toFile.exitCode, 0) << toFile.err;
        HostProcess::Result toFifo;
        const auto delivered = runReadingFifo (fifo, outputs (fifo), toFifo);
        ASSERT_EQ (toFifo.exitCode, 0) << toFifo.err;

        EXPECT_TRUE (fs::is_fifo (fifo));
        EXPECT_TRUE (sameBytes (delivered, FileContents::of (regular)));
        if (option == "--out")
        {
            EXPECT_EQ (RenderedAudio (regular).samples.getNumSamples(), renderedSamples);
        }
    }
}

// A descriptor that the caller opened, named as a path in any of the ways
// the system takes: a pipe the shell hands over (`--out /dev/stdout | ...`,
// `--out >(...)`, which is /dev/fd/N), or a file it opened with ">" or ">>".
// The WAV goes through that descriptor as any other program's output does:
// between what the caller writes before and after, appended where the
// caller appends. One the caller did not hand over is not written.
TEST (OutputFileTest, ADescriptorTheCallerOpenedIsWrittenThrough)
{
    struct Case
    {
        const char* name;
        const char* pipeline; // the host is "$@", what the caller keeps is "$out"
        const char* before;   // what the caller's file holds before the WAV, and after it
        const char* after;
    };
    const Case cases[] = {
        { "/dev/stdout onto a pipe", "\"$@\" --out /dev/stdout | cat > \"$out\"", "", "" },
        { "/dev/fd/3 of a pipe", "\"$@\" --out /dev/fd/3 3>&1 > /dev/null | cat > \"$out\"", "", "" },
        { "/dev/stdout appended to a file", "echo step 1 > \"$out\"; \"$@\" --out /dev/stdout >> \"$out\"", "step 1\n",
          "" },
        { "/dev/stdout of a file the caller opened",
          "( echo step 1; \"$@\" --out /dev/stdout; echo step 3 ) > \"$out\"", "step 1\n", "step 3\n" },
        { "/proc/self/fd/3 of a file opened to append",
          "echo step 1 > \"$out\"; \"$@\" --out /proc/self/fd/3 3>> \"$out\" > /dev/null", "step 1\n", "" },
        { "a link of the caller's to /dev/stdout, appended to a file",
          "ln -s /dev/stdout \"$out.link\"; echo step 1 > \"$out\"; \"$@\" --out \"$out.link\" >> \"$out\"", "step 1\n",
          "" },
        { "the host's own /proc/PID/task/PID/fd/1, appended to a file",
          "echo step 1 > \"$out\"; sh -c 'exec \"$@\" --out /proc/$$/task/$$/fd/1' sh \"$@\" >> \"$out\"", "step 1\n",
          "" },
    };
    const TemporaryFolder folder;
    const auto regular = folder / "regular.wav";
    const auto toFile = HostProcess::run (render ({ "--out", regular.string() }));
    ASSERT_EQ (toFile.exitCode, 0) << toFile.err;
    const auto wav = FileContents::of (regular);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto delivered = folder / "delivered";
        fs::remove (delivered);
        fs::remove (folder / "delivered.link");
        std::vector<std::string> command {
            "/bin/bash",        "-c",         std::string ("out=$1; shift; set -o pipefail; ") + c.pipeline, "bash",
            delivered.string(), KIV_HOST_PATH
        };
        const auto arguments = render ({});
        command.insert (command.end(), arguments.begin(), arguments.end());
        const int exitCode = SpawnedProcess (command, folder / "home", folder / "out.txt", folder / "err.txt").wait();
        EXPECT_EQ (exitCode, 0) << FileContents::of (folder / "err.txt");
        // What the host prints on its standard output may come with it.
        const auto bytes = FileContents::of (delivered);
        const std::string before (c.before), after (c.after);
        EXPECT_TRUE (sameBytes (bytes.substr (0, before.size() + wav.size()), before + wav))
            << bytes.size() << " bytes delivered, beginning " << bytes.substr (0, 8);
        EXPECT_TRUE (bytes.size() >= after.size() &&
                     bytes.compare (bytes.size() - after.size(), after.size(), after) == 0)
            << bytes.substr (bytes.size() - std::min<size_t> (bytes.size(), 40));
    }

    // Numbers the caller did not hand over, which the host itself may use.
    for (const std::string unopened : { "/dev/fd/3", "/dev/fd/5" })
    {
        SCOPED_TRACE (unopened);
        std::vector<std::string> command { "/bin/bash", "-c", "exec 3>&- 4>&- 5>&- 6>&-; exec \"$@\"", "bash",
                                           KIV_HOST_PATH };
        const auto arguments = render ({ "--out", unopened });
        command.insert (command.end(), arguments.begin(), arguments.end());
        const auto run = HostProcess::runCommand (command);
        EXPECT_EQ (run.exitCode, 4) << run.err;
        EXPECT_NE (run.err.find ("Bad file descriptor"), std::string::npos) << run.err;
    }
}

TEST (OutputFileTest, ARegularFileIsReplacedWhole)
{
    const TemporaryFolder folder;
    const auto wav = folder / "out.wav";
    const auto earlier = folder / "earlier.wav";
    const std::string old (1 << 20, 'x'); // longer than the new file
    std::ofstream (wav, std::ios::binary) << old;
    // A second name for the old file: it keeps the old bytes only when the
    // new file takes the name's place instead of being written into the old one.
    fs::create_hard_link (wav, earlier);

    const auto run = HostProcess::run (render ({ "--out", wav.string() }));
    ASSERT_EQ (run.exitCode, 0) << run.err;

    EXPECT_EQ (RenderedAudio (wav).samples.getNumSamples(), renderedSamples);
    EXPECT_TRUE (sameBytes (FileContents::of (earlier), old));
    EXPECT_EQ (namesIn (folder.path()), (std::vector<std::string> { "earlier.wav", "out.wav" }));
}

TEST (OutputFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    const TemporaryFolder folder;
    const auto wav = folder / "out.wav";
    const std::string old = "the old file";
    std::ofstream (wav, std::ios::binary) << old;

    HostProcess::Result run;
    {
        // Too small for the half second of audio; enough for what else the plug-in writes.
        const FileSizeLimit limit (64 * 1024);
        run = HostProcess::run (render ({ "--out", wav.string() }));
    }

    EXPECT_EQ (run.exitCode, 4) << run.err;
    EXPECT_NE (run.err.find (wav.string()), std::string::npos) << run.err;
    EXPECT_TRUE (sameBytes (FileContents::of (wav), old));
    EXPECT_EQ (namesIn (folder.path()), std::vector<std::string> { "out.wav" });
}

// A file the user keeps private stays private, and a link stays a link: the
// file it leads to is written, created when it is not there yet.
TEST (OutputFileTest, PermissionsAndLinksStay)
{
    struct Case
    {
        const char* name;
        std::function<void (const fs::path& folder)> prepare; // makes folder/"out.wav"
        const char* written;
        fs::perms permissions;
    };
    const Case cases[] = {
        { "a file of mode 0600",
          [] (const fs::path& folder)
          {
              std::ofstream (folder / "out.wav") << "old";
              fs::permissions (folder / "out.wav", fs::perms (0600));
          },
          "out.wav", fs::perms (0600) },
        { "a link that leads nowhere yet",
          [] (const fs::path& folder)
          {
              fs::create_directory (folder / "renders");
              fs::create_symlink ("renders/take.wav", folder / "out.wav");
          },
          "renders/take.wav", fs::perms::none },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const TemporaryFolder folder;
        c.prepare (folder.path());
        const auto linkBefore =
            fs::is_symlink (folder / "out.wav") ? fs::read_symlink (folder / "out.wav") : fs::path();

        const auto run = HostProcess::run (render ({ "--out", (folder / "out.wav").string() }));
        ASSERT_EQ (run.exitCode, 0) << run.err;

        EXPECT_EQ (RenderedAudio (folder / c.written).samples.getNumSamples(), renderedSamples);
        if (c.permissions != fs::perms::none)
        {
            EXPECT_EQ (fs::status (folder / c.written).permissions(), c.permissions);
        }
        if (! linkBefore.empty())
        {
            EXPECT_EQ (fs::read_symlink (folder / "out.wav"), linkBefore);
        }
    }
}

// In a shared folder with the sticky bit (as /tmp), what another user put
// there is taken only where the system would take it when it protects such
// folders, whatever its own settings: another user's link, on the way or
// last, is not followed unless the folder is theirs, and another user's file
// is not written. The user's own link is followed. Needs a user to give
// links and files to.
TEST (OutputFileTest, InASharedFolderOnlyWhatTheSystemWouldOpenIsWritten)
{
    uid_t other = 0;
    gid_t otherGroup = 0;
    if (::geteuid() != 0 || ! ForkedChild::findUnprivilegedUser (other, otherGroup))
        GTEST_SKIP() << "no other user to give links and files to";
    struct Case
    {
        const char* name;
        // Makes what the output path leads to in the shared folder; the path.
        std::function<fs::path (const fs::path& shared, const fs::path& mine)> prepare;
        const char* written; // relative to the test's folder; nothing when refused
        // Another user's file made at the output's name in the moment before the
        // new file takes it, where nothing was.
        bool plantedMeanwhile = false;
    };
    const auto giveAway = [other, otherGroup] (const fs::path& path)
    { ASSERT_EQ (::lchown (path.c_str(), other, otherGroup), 0); };
    const Case cases[] = {
        { "another user's link on the way, to a folder of the user's",
          [&] (const fs::path& shared, const fs::path& mine)
          {
              fs::create_directory_symlink (mine, shared / "dir");
              giveAway (shared / "dir");
              return shared / "dir" / "keep.wav";
          },
          nullptr },
        { "another user's link to a FIFO of the user's",
          [&] (const fs::path& shared, const fs::path& mine)
          {
              fs::create_symlink (mine / "fifo", shared / "pipe.wav");
              giveAway (shared / "pipe.wav");
              return shared / "pipe.wav";
          },
          nullptr },
        { "another user's file",
          [&] (const fs::path& shared, const fs::path&)
          {
              std::ofstream (shared / "planted.wav") << "theirs";
              giveAway (shared / "planted.wav");
              return shared / "planted.wav";
          },
          nullptr },
        { "the user's own link",
          [&] (const fs::path& shared, const fs::path& mine)
          {
              fs::create_symlink (mine / "keep.wav", shared / "own.wav");
              return shared / "own.wav";
          },
          "mine/keep.wav" },
        { "another user's file made where nothing was, the moment before the rename",
          [&] (const fs::path& shared, const fs::path&) { return shared / "race.wav"; }, nullptr, true },
        { "a link of the folder's owner, who is another user",
          [&] (const fs::path& shared, const fs::path& mine)
          {
              giveAway (shared);
              fs::create_symlink (mine / "keep.wav", shared / "theirs.wav");
              giveAway (shared / "theirs.wav");
              return shared / "theirs.wav";
          },
          "mine/keep.wav" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const TemporaryFolder folder;
        const auto shared = folder / "shared";
        const auto mine = folder / "mine";
        fs::create_directories (shared);
        fs::permissions (shared, fs::perms (01777));
        fs::create_directories (mine);
        std::ofstream (mine / "keep.wav") << "old";
        ASSERT_EQ (::mkfifo ((mine / "fifo").c_str(), 0600), 0);
        const auto out = c.prepare (shared, mine);
        // Read, so that a write that should not happen does not wait for a reader.
        const int reader = ::open ((mine / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const auto before = FileContents::ofFolder (folder.path());

        auto arguments = render ({ "--out", out.string() });
        if (c.plantedMeanwhile)
        {
            arguments.insert (arguments.begin(), KIV_HOST_PATH);
            arguments = HostProcess::preloaded (
                KIV_RACE_AT_RENAME, arguments,
                { "KIV_RACE_AT_RENAME=plant-theirs",
                  "KIV_RACE_OWNER=" + std::to_string (other) + ":" + std::to_string (otherGroup) });
        }
        const auto run = c.plantedMeanwhile ? HostProcess::runCommand (arguments) : HostProcess::run (arguments);
        if (c.plantedMeanwhile)
        {
            EXPECT_EQ (FileContents::of (shared / "race.wav"), "theirs");
            fs::remove (shared / "race.wav");
        }
        char byte = 0;
        const bool fifoWritten = ::read (reader, &byte, 1) > 0;
        ::close (reader);

        EXPECT_FALSE (fifoWritten);
        if (c.written == nullptr)
        {
            EXPECT_EQ (run.exitCode, 4) << run.err;
            EXPECT_EQ (FileContents::ofFolder (folder.path()), before);
        }
        else
        {
            EXPECT_EQ (run.exitCode, 0) << run.err;
            EXPECT_EQ (RenderedAudio (folder / c.written).samples.getNumSamples(), renderedSamples);
        }
    }
}
