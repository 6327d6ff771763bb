// The built plug-in's settings and preset folder when the world is unkind,
// through kiv-host: a settings lock that another process keeps, first starts
// at once with a lock file that cannot be opened, HOMEs that no path reaches
// or that go through a link and "..", a settings file cut short or a link to
// a file, FIFO or folder elsewhere, a folder of the user's own chosen as the
// preset location, and exports killed or raced by the user's own folder.
#include "BuiltFormat.h"
#include "DocumentFiles.h"
#include "FileContents.h"
#include "ForkedChild.h"
#include "HostProcess.h"
#include "PresetFiles.h"
#include "SpawnedProcess.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

fs::path settingsFolder (const fs::path& home)
{
    return home / ".config" / "QuillonSoundWorks";
}

fs::path presetFolder (const fs::path& home)
{
    return settingsFolder (home) / "KIV-Sorvik" / "presets";
}

// A short render of a held note, with the output beside the home.
std::vector<std::string> render (const std::string& plugin, const fs::path& out)
{
    return { KIV_HOST_PATH, "render", plugin, "--phrase", "mono", "--length", "0.2", "--out", out.string() };
}

int run (const std::vector<std::string>& arguments, const fs::path& home, const fs::path& logs)
{
    return SpawnedProcess (arguments, home, logs / "out.txt", logs / "err.txt").wait();
}

// Every preset of the folder, when all of them read as documents; -1 otherwise.
int readablePresets (const fs::path& folder)
{
    const auto presets = PresetFiles::findPresetFiles (juce::File (folder.string()));
    for (const auto& preset : presets)
        if (DocumentFiles::readDocumentFile (preset) == nullptr)
            return -1;
    return presets.size();
}

int programsOfTheBank()
{
    return PresetFiles::loadFactoryBank()->getChildByName ("programs")->getNumChildElements();
}

std::set<std::string> everythingIn (const fs::path& folder)
{
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator (folder))
        entries.insert (entry.path().lexically_relative (folder).string());
    return entries;
}
fs::path settingsFile (const fs::path& home)
{
    return settingsFolder (home) / "KIV-Sorvik.xml";
}

void writeFile (const fs::path& file, const std::string& bytes)
{
    fs::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary) << bytes;
}

// A value the settings file holds, as the plug-in's next start would read it.
std::string settingsValue (const fs::path& file, const char* key)
{
    if (const auto xml = juce::parseXML (juce::File (file.string())))
        for (const auto* value : xml->getChildIterator())
            if (value->getStringAttribute ("name").equalsIgnoreCase (key))
                return value->getStringAttribute ("val").toStdString();
    return {};
}

// The export staging folders beside the preset folder, of this version's
// names and an earlier version's.
std::vector<std::string> stagingFoldersBeside (const fs::path& presets)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator (presets.parent_path()))
        if (entry.path().filename().string().rfind (".presets.export", 0) == 0)
            names.push_back (entry.path().filename().string());
    return names;
}

// Starts a render into a home whose preset folder's parent exists but not the
// folder, and returns it as soon as the export's staging folder appears: the
// export is writing into it then, or, when the test was slower than the
// export, has put it in place already.
std::unique_ptr<SpawnedProcess> renderUntilItStages (const fs::path& home, const fs::path& logs)
{
    const auto watched = presetFolder (home).parent_path();
    const int watch = ::inotify_init1 (IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch (watch, watched.c_str(), IN_CREATE | IN_ONLYDIR) < 0)
    {
        ::close (watch);
        throw std::runtime_error ("cannot watch " + watched.string());
    }
    // The host's own temporary files go with the test's folder, even when the render is killed.
    fs::create_directories (logs / "tmp");
    auto rendering = std::make_unique<SpawnedProcess> (
        render (KIV_VST3_BUNDLE, logs / "out.wav"), home, logs / "out.txt", logs / "err.txt",
        std::map<std::string, std::string> { { "TMPDIR", (logs / "tmp").string() } });
    for (bool staged = false; ! staged;)
    {
        // Looked at before the events, so that all the render did before it ended is read.
        const bool ended = rendering->hasEnded();
        pollfd waiting { watch, POLLIN, 0 };
        // The timeout only says how often the render's end is looked at.
        if (::poll (&waiting, 1, ended ? 0 : 100) <= 0)
        {
            if (ended)
            {
                ADD_FAILURE() << "the render ended without a staging folder";
                break;
            }
            continue;
        }
        alignas (inotify_event) char events[4096];
        const auto length = ::read (watch, events, sizeof (events));
        for (ssize_t at = 0; at < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (events + at);
            if ((event->mask & IN_ISDIR) != 0 && event->len > 0 &&
                std::string (event->name).rfind (".presets.export-", 0) == 0)
                staged = true;
            at += (ssize_t) (sizeof (inotify_event) + event->len);
        }
    }
    ::close (watch);
    return rendering;
}
// Each rename kiv-host made into the home while the sync recorder watched
// it, and whether what took the new name was on the disk first.
std::vector<std::pair<std::string, bool>> renamesInto (const fs::path& home, const fs::path& log)
{
    std::vector<std::pair<std::string, bool>> renames;
    std::istringstream lines (FileContents::of (log));
    for (std::string synced, from, to;
         std::getline (lines, synced, '\t') && std::getline (lines, from, '\t') && std::getline (lines, to);)
        if (to.rfind (home.string() + "/", 0) == 0)
            renames.emplace_back (fs::path (to).lexically_relative (home).string(), synced == "synced");
    return renames;
}

// The editor opened through the built VST3 in the given home, with its corner
// dragged some pixels to the right (none: not dragged) and opened again, with
// every rename that kiv-host makes recorded in the log.
int openEditorRecordingRenames (const fs::path& home, const fs::path& logs, int dragPixels)
{
    std::vector<std::string> editor { KIV_HOST_PATH, "editor", KIV_VST3_BUNDLE, "--out", (logs / "opened.png").string(),
                                      "--reopen",    "1" };
    if (dragPixels > 0)
        editor.insert (editor.end(), { "--drag-corner", std::to_string (dragPixels) });
    auto arguments =
        HostProcess::preloaded (KIV_SYNC_RECORDER, editor, { "KIV_SYNC_LOG=" + (logs / "renames.log").string() });
    arguments.insert (arguments.begin(), KIV_RUN_ON_OWN_DISPLAY);
    return run (arguments, home, logs);
}

// Stops the exporting render, takes its staging folder, or only what it has
// written there, and lets it go on: it puts no part of a bank in place,
// leaves nothing behind, and the next start puts the whole bank there. False
// when there was nothing to take: the bank was in place first, or nothing
// written yet.
bool takenWhileStopped (SpawnedProcess& exporting, const fs::path& home, const fs::path& logs, bool onlyItsFiles)
{
    bool taken = false;
    // Let go on, a little at a time, until it has written a file.
    for (bool found = false; ! found && exporting.pause(); exporting.sendSignal (SIGCONT))
    {
        const auto staging = stagingFoldersBeside (presetFolder (home));
        if (fs::exists (presetFolder (home)) || staging.size() != 1)
            break;
        const auto folder = presetFolder (home).parent_path() / staging.front();
        for (const auto& entry : fs::recursive_directory_iterator (folder))
            found = found || entry.is_regular_file();
        if (found && onlyItsFiles)
        {
            for (const auto& entry : fs::directory_iterator (folder))
                taken = fs::remove_all (entry.path()) > 0 || taken;
        }
        else if (found)
        {
            taken = fs::remove_all (folder) > 0;
        }
    }
    exporting.sendSignal (SIGCONT);
    EXPECT_EQ (exporting.wait(), 0);
    if (! taken)
        return false;

    // The render's own next instance of the plug-in may export the bank again.
    if (fs::exists (presetFolder (home)))
    {
        EXPECT_EQ (readablePresets (presetFolder (home)), programsOfTheBank());
    }
    EXPECT_EQ (stagingFoldersBeside (presetFolder (home)), std::vector<std::string>());
    EXPECT_EQ (run (render (KIV_VST3_BUNDLE, logs / "out.wav"), home, logs), 0);
    EXPECT_EQ (readablePresets (presetFolder (home)), programsOfTheBank());
    return true;
}
} // namespace

// Another process keeps the settings lock, as a stopped host or an older
// version would: the render takes a moment longer than without, not half a
// minute, and the factory bank is written all the same. The renders timed
// find their preset folder in place, so that the bank's export, which takes
// as long as the disk takes, is not timed.
TEST (Storage, RendersWhileAnotherProcessKeepsTheSettingsLock)
{
    const auto secondsToRender = [] (bool locked, bool presetsInPlace)
    {
        const TemporaryFolder folder;
        const auto home = folder / "home";
        fs::create_directories (settingsFolder (home));
        if (presetsInPlace)
            fs::create_directories (presetFolder (home));
        const int lock =
            open ((settingsFolder (home) / ".KIV-Sorvik.xml.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock whole
        {
        };
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        EXPECT_EQ (locked ? fcntl (lock, F_SETLK, &whole) : 0, 0);

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ (run (render (KIV_VST3_BUNDLE, folder / "out.wav"), home, folder.path()), 0);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        close (lock);
        if (! presetsInPlace)
        {
            EXPECT_EQ (readablePresets (presetFolder (home)), programsOfTheBank());
        }
        return took.count();
    };
    const auto unlocked = secondsToRender (false, true);
    EXPECT_LT (secondsToRender (true, true) - unlocked, 5.0)
        << "seconds longer; each use of the lock used to wait five";
    secondsToRender (true, false);
}

// Several hosts, or one host's formats side by side, starting for the first
// time at once, with a lock file that cannot be opened: a folder in its place,
// or a link to a file of the user's, whose bytes a lock file's count would
// overwrite. One complete bank is put in place, nothing half-written stays,
// and what the user made is as it was.
TEST (Storage, FirstStartsAtOnceLeaveACompleteBank)
{
    const auto formats = BuiltFormat::all();
    const std::pair<const char*, std::function<void (const fs::path& home, const fs::path& lock)>> lockFiles[] = {
        { "a folder", [] (const fs::path&, const fs::path& lock) { fs::create_directories (lock); } },
        { "a link to the user's diary",
          [] (const fs::path& home, const fs::path& lock)
          {
              writeFile (home / "diary.txt", "Dear diary, the new synthesizer sounds like a choir of bees.\n");
              fs::create_directories (lock.parent_path());
              fs::create_symlink ("../../diary.txt", lock);
          } },
    };
    for (const auto& [kind, makeLockFile] : lockFiles)
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE (std::string (kind) + ", round " + std::to_string (round));
            const TemporaryFolder folder;
            const auto home = folder / "home";
            const auto lock = settingsFolder (home) / ".KIV-Sorvik.xml.lock";
            makeLockFile (home, lock);
            const auto lockType = fs::symlink_status (lock).type();
            const auto made = FileContents::ofFolder (home);

            std::vector<std::unique_ptr<SpawnedProcess>> starts;
            for (int i = 0; i < 4; ++i)
            {
                const auto logs = folder / ("start" + std::to_string (i));
                fs::create_directory (logs);
                starts.push_back (std::make_unique<SpawnedProcess> (
                    render (formats[(size_t) i % formats.size()].path, logs / "out.wav"), home, logs / "out.txt",
                    logs / "err.txt"));
            }
            for (auto& start : starts)
                EXPECT_EQ (start->wait(), 0);

            EXPECT_EQ (readablePresets (presetFolder (home)), programsOfTheBank());
            for (const auto& entry : fs::directory_iterator (presetFolder (home).parent_path()))
                EXPECT_EQ (entry.path().filename(), "presets");
            EXPECT_EQ (fs::symlink_status (lock).type(), lockType);
            const auto after = FileContents::ofFolder (home);
            for (const auto& [name, bytes] : made)
                EXPECT_TRUE (after.count (name) == 1 && after.at (name) == bytes) << name;
        }
}

// A relative HOME, with the plug-in in the working folder, a HOME that is not
// UTF-8, and one through a link the system would not follow: the plug-in
// plays, and writes nothing at all.
TEST (Storage, HomeNoPathReachesGetsNothingWritten)
{
    const TemporaryFolder folder;
    const auto work = folder / "work";
    const auto plugin = work / "plug-ins" / fs::path (KIV_VST3_BUNDLE).filename();
    fs::create_directories (plugin);
    fs::copy (KIV_VST3_BUNDLE, plugin, fs::copy_options::recursive);
    fs::create_directory (folder / "home\xff");

    // Another user's link in a shared folder with the sticky bit, which the
    // system does not follow where it protects links; made where the test
    // can give a link away.
    fs::create_directories (folder / "shared");
    fs::permissions (folder / "shared", fs::perms (01777));
    fs::create_directory (folder / "elsewhere");
    fs::create_directory_symlink (folder / "elsewhere", folder / "shared" / "home");
    uid_t other = 0;
    gid_t otherGroup = 0;
    const bool linkGivenAway = ::geteuid() == 0 && ForkedChild::findUnprivilegedUser (other, otherGroup) &&
                               ::lchown ((folder / "shared" / "home").c_str(), other, otherGroup) == 0;
    const auto before = everythingIn (folder.path());

    std::vector<std::pair<std::string, std::string>> homes { { "relative", "home" },
                                                             { "not UTF-8", (folder / "home\xff").string() } };
    if (linkGivenAway)
        homes.emplace_back ("through another user's link in a shared folder", (folder / "shared" / "home").string());
    for (const auto& [kind, home] : homes)
    {
        SCOPED_TRACE (kind);
        const auto logs = fs::temp_directory_path() / fs::path (folder.path()).filename().concat ("-logs");
        fs::create_directories (logs);
        // The host starts in the working folder and finds the plug-in there.
        std::vector<std::string> arguments { "/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", work.string() };
        const auto renderArguments = render ((fs::path ("plug-ins") / plugin.filename()).string(), logs / "out.wav");
        arguments.insert (arguments.end(), renderArguments.begin(), renderArguments.end());
        EXPECT_EQ (run (arguments, home, logs), 0);
        EXPECT_TRUE (fs::exists (logs / "out.wav"));
        fs::remove_all (logs);

        const auto after = everythingIn (folder.path());
        std::vector<std::string> added;
        std::set_difference (after.begin(), after.end(), before.begin(), before.end(), std::back_inserter (added));
        EXPECT_TRUE (added.empty()) << added.size() << " written, such as " << added.front();
    }
}

// The editor's scale changed by dragging its corner, with a settings file
// that the framework cannot read (cut short after complete elements, as a
// full disk leaves it), and with one that is a link into another folder, as
// dotfile managers leave it, to a file, a FIFO or a folder of the user's. The
// cut-short file is kept byte for byte beside it; the link stays a link, and
// a file it leads to holds the new scale with its permissions, while a FIFO
// or folder is left as it is and the scale stays in memory. A save removes the
// temporary file a killed save left where the settings file is written, and
// nothing else: user files named like the framework's temporary files stay.
TEST (Storage, ScaleChangeKeepsWhateverTheSettingsPathLeadsTo)
{
    const std::string cutShort = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                 "  <VALUE name=\"midiprogramchangedisabled\" val=\"true\"/>\n";
    const std::map<std::string, std::string> usersFiles {
        { "KIV-Sorvik_template.xml", "<PROPERTIES><VALUE name=\"scale\" val=\"2\"/></PROPERTIES>" },
        { "KIV-Sorvik_temp notes.xml", "1.25 suits the laptop\n" },
    };
    struct Case
    {
        const char* name;
        // Makes what the settings file links to; none for the cut-short file in its place.
        std::function<void (const fs::path& dotfile)> makeLinked;
        bool saved;
    };
    const Case cases[] = {
        { "cut short", nullptr, true },
        { "a link to a file",
          [] (const fs::path& dotfile)
          {
              writeFile (dotfile, "<PROPERTIES><VALUE name=\"scale\" val=\"1\"/></PROPERTIES>");
              fs::permissions (dotfile, fs::perms (0600));
          },
          true },
        { "a link to a FIFO", [] (const fs::path& dotfile) { ASSERT_EQ (::mkfifo (dotfile.c_str(), 0600), 0); },
          false },
        { "a link to a folder", [] (const fs::path& dotfile) { writeFile (dotfile / "notes.txt", "Mine\n"); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const TemporaryFolder folder;
        const auto home = folder / "home";
        const auto dotfiles = home / "dotfiles";
        const auto dotfile = dotfiles / "KIV-Sorvik.xml";
        const fs::path link = "../../dotfiles/KIV-Sorvik.xml";
        fs::create_directories (settingsFolder (home));
        fs::create_directories (dotfiles);
        if (c.makeLinked)
        {
            c.makeLinked (dotfile);
            fs::create_symlink (link, settingsFile (home));
        }
        else
        {
            writeFile (settingsFile (home), cutShort);
        }
        for (const auto& [name, bytes] : usersFiles)
            writeFile (settingsFolder (home) / name, bytes);
        // As a save killed before its file took the settings file's place leaves it.
        const auto abandoned = (c.makeLinked ? dotfiles : settingsFolder (home)) / ".kiv-0badc0de.tmp";
        writeFile (abandoned, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPER");
        const auto linkedBefore = FileContents::ofFolder (dotfiles);
        const auto linkedStatus = fs::symlink_status (dotfile);

        // 199 pixels wider: a scale of 1.25.
        const std::vector<std::string> arguments {
            KIV_RUN_ON_OWN_DISPLAY,           KIV_HOST_PATH,   "editor", KIV_VST3_BUNDLE, "--out",
            (folder / "opened.png").string(), "--drag-corner", "199",    "--reopen",      "0"
        };
        EXPECT_EQ (run (arguments, home, folder.path()), 0) << FileContents::of (folder / "err.txt");

        for (const auto& [name, bytes] : usersFiles)
            EXPECT_EQ (FileContents::of (settingsFolder (home) / name), bytes) << name;
        EXPECT_EQ (fs::exists (abandoned), ! c.saved);
        std::set<std::string> setAside;
        for (const auto& entry : everythingIn (home))
            if (entry.find (".unreadable") != std::string::npos)
                setAside.insert (entry);
        EXPECT_EQ (setAside, c.makeLinked
                                 ? std::set<std::string>()
                                 : std::set<std::string> { ".config/QuillonSoundWorks/KIV-Sorvik.xml.unreadable" });
        if (c.makeLinked)
        {
            EXPECT_TRUE (fs::is_symlink (settingsFile (home)));
            EXPECT_EQ (fs::read_symlink (settingsFile (home)), link);
            EXPECT_EQ (fs::symlink_status (dotfile).type(), linkedStatus.type());
            EXPECT_EQ (fs::symlink_status (dotfile).permissions(), linkedStatus.permissions());
        }
        else
        {
            EXPECT_EQ (FileContents::of (settingsFolder (home) / "KIV-Sorvik.xml.unreadable"), cutShort);
        }
        // Never read from a FIFO: nothing would write to it.
        if (c.saved)
        {
            EXPECT_EQ (settingsValue (settingsFile (home), "scale"), "1.25");
        }
        else
        {
            EXPECT_EQ (FileContents::ofFolder (dotfiles), linkedBefore);
        }
    }
}

// Every file the plug-in puts in place is on the disk before it takes its
// name, as the built VST3 runs in a host: the factory bank of a first start
// (its file system synced once), and the settings file at each step of a
// corner drag. An editor opened again at the scale the file holds writes
// nothing.
TEST (Storage, EverySaveIsOnTheDiskBeforeItTakesItsName)
{
    const TemporaryFolder folder;
    const auto home = folder / "home";
    const auto log = folder / "renames.log";
    ASSERT_EQ (openEditorRecordingRenames (home, folder.path(), 199), 0) << FileContents::of (folder / "err.txt");
    const auto renames = renamesInto (home, log);
    const auto count = [&] (const fs::path& name)
    {
        const auto relative = name.lexically_relative (home).string();
        return std::count_if (renames.begin(), renames.end(),
                              [&] (const auto& rename) { return rename.first == relative; });
    };
    EXPECT_EQ (count (presetFolder (home)), 1);
    EXPECT_GE (count (settingsFile (home)), 2) << "a save at each step of the drag";
    for (const auto& [name, synced] : renames)
        EXPECT_TRUE (synced) << name << " took its name before it was on the disk";
    EXPECT_EQ (settingsValue (settingsFile (home), "scale"), "1.25");

    fs::remove (log);
    ASSERT_EQ (openEditorRecordingRenames (home, folder.path(), 0), 0) << FileContents::of (folder / "err.txt");
    EXPECT_TRUE (renamesInto (home, log).empty()) << renamesInto (home, log).front().first;
}

// The start-up reads of the settings file fail for a moment (an I/O error,
// by a preloaded library, for both instances that kiv-host makes of the
// VST3: one to describe it, one to play). The editor opened then stores the
// scale it opens at, a default the instance only assumed: the user's file
// stays as it was. No factory bank is written, as the folder the user chose
// is not known.
TEST (Storage, ValuesAnInstanceOnlyAssumedAreNeverSaved)
{
    const TemporaryFolder folder;
    const auto home = folder / "home";
    const auto chosen = folder / "chosen";
    fs::create_directories (chosen);
    const auto saved = "<PROPERTIES><VALUE name=\"midiprogramchangedisabled\" val=\"true\"/>"
                       "<VALUE name=\"presetDirectory\" val=\"" +
                       chosen.string() + "/\"/><VALUE name=\"scale\" val=\"1.5\"/></PROPERTIES>";
    writeFile (settingsFile (home), saved);

    const std::vector<std::string> editor { KIV_HOST_PATH, "editor", KIV_VST3_BUNDLE, "--out",
                                            (folder / "opened.png").string() };
    auto arguments = HostProcess::preloaded (KIV_FAILING_SETTINGS_READ, editor, { "KIV_FAILED_SETTINGS_READS=2" });
    arguments.insert (arguments.begin(), KIV_RUN_ON_OWN_DISPLAY);
    ASSERT_EQ (run (arguments, home, folder.path()), 0) << FileContents::of (folder / "err.txt");

    EXPECT_EQ (FileContents::of (settingsFile (home)), saved);
    EXPECT_TRUE (fs::is_empty (chosen));
    EXPECT_FALSE (fs::exists (presetFolder (home)));
}

// A bank that is no longer whole, or no longer there, once it has taken the
// preset folder's name (a preloaded library races every export's rename):
// where file locks keep no one out, another start's clean-up may take a file
// from the staging folder just before; a sync tool may put a folder of the
// user's at the name just after. No bank short of a file stays in place,
// what has come to the name stays as it is, nothing is left behind, and a
// start without the race puts the whole bank there.
TEST (Storage, ABankCutShortAtItsRenameIsNotPutInPlace)
{
    struct Case
    {
        const char* race;
        // What stays at the preset folder's name after the race: nothing,
        // the user's folder alone, or the bank short of a file with the
        // user's file in it, or with a preset the user saved over its own.
        enum
        {
            nothing,
            usersFolder,
            bankInUse,
            presetReplaced
        } stays;
    };
    const Case cases[] = {
        { "take-a-file", Case::nothing },
        { "replace-bank", Case::usersFolder },
        { "take-a-file,add-to-bank", Case::bankInUse },
        { "take-a-file,replace-at-move-back", Case::usersFolder },
        { "take-a-file,replace-a-preset", Case::presetReplaced },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.race);
        const TemporaryFolder folder;
        const auto home = folder / "home";
        const auto presets = presetFolder (home);
        EXPECT_EQ (run (HostProcess::preloaded (KIV_RACE_AT_RENAME, render (KIV_VST3_BUNDLE, folder / "out.wav"),
                                                { std::string ("KIV_RACE_AT_RENAME=") + c.race }),
                        home, folder.path()),
                   0);
        EXPECT_EQ (stagingFoldersBeside (presets), std::vector<std::string>());
        if (c.stays == Case::nothing)
        {
            EXPECT_FALSE (fs::exists (presets)) << readablePresets (presets) << " presets put in place";
            EXPECT_EQ (run (render (KIV_VST3_BUNDLE, folder / "out.wav"), home, folder.path()), 0);
            EXPECT_EQ (readablePresets (presets), programsOfTheBank());
            continue;
        }
        if (c.stays == Case::presetReplaced)
        {
            const auto files = FileContents::ofFolder (presets);
            EXPECT_EQ (std::count_if (files.begin(), files.end(),
                                      [] (const auto& file)
                                      { return file.second == "<kiv><!-- the user's own --></kiv>"; }),
                       1);
            continue;
        }
        EXPECT_EQ (FileContents::of (presets / "mine.txt"), "The user's own file.\n");
        if (c.stays == Case::usersFolder)
        {
            EXPECT_EQ (everythingIn (presets), std::set<std::string> { "mine.txt" });
        }
        else
        {
            EXPECT_EQ (PresetFiles::findPresetFiles (juce::File (presets.string())).size(), programsOfTheBank() - 1);
        }
    }
}

// A clean-up lists an abandoned staging folder beside a preset folder chosen
// in a shared folder with the sticky bit, whose owner, the moment it lists
// it, puts a link of theirs in place of the user's folder, leading to a
// staging folder of theirs that links to the user's samples (their link, in
// their folder, is one the system follows). The clean-up removes what it
// found, where it found it, and nothing of the samples. Needs a user to give
// the shared folder to.
TEST (Storage, ACleanUpRemovesOnlyWhatItFoundWhereItFoundIt)
{
    uid_t other = 0;
    gid_t otherGroup = 0;
    if (::geteuid() != 0 || ! ForkedChild::findUnprivilegedUser (other, otherGroup))
        GTEST_SKIP() << "no other user to give a shared folder to";
    const TemporaryFolder folder;
    const auto home = folder / "home";
    const auto shared = folder / "shared";
    const auto chosen = shared / "v";
    const auto staging = chosen / ".presets.export-1a2b3c";
    const auto samples = folder / "samples";
    const auto theirs = shared / "theirs";
    fs::create_directories (chosen / "presets");
    for (const auto* file : { "Bass/kick.wav", "Lead/lead.wav" })
    {
        writeFile (staging / file, "abandoned");
        writeFile (samples / file, "the user's sample");
    }
    fs::create_directories (theirs / "presets");
    fs::create_directory_symlink (samples, theirs / ".presets.export-1a2b3c");
    for (const auto& given : { shared, theirs, theirs / "presets", theirs / ".presets.export-1a2b3c" })
        ASSERT_EQ (::lchown (given.c_str(), other, otherGroup), 0);
    fs::permissions (shared, fs::perms (01777));
    writeFile (settingsFile (home),
               "<PROPERTIES><VALUE name=\"presetDirectory\" val=\"" + chosen.string() + "/\"/></PROPERTIES>");
    const auto samplesBefore = FileContents::ofFolder (samples);

    const auto owner = std::to_string (other) + ":" + std::to_string (otherGroup);
    EXPECT_EQ (run (HostProcess::preloaded (KIV_SWAP_AT_CLEAN_UP, render (KIV_VST3_BUNDLE, folder / "out.wav"),
                                            { "KIV_SWAP_FOLDER=" + chosen.string(),
                                              "KIV_SWAP_LINK_TO=" + theirs.string(), "KIV_SWAP_OWNER=" + owner }),
                    home, folder.path()),
               0);
    ASSERT_TRUE (fs::is_symlink (chosen)) << "the folder was not swapped";
    EXPECT_EQ (FileContents::ofFolder (samples), samplesBefore);
    EXPECT_FALSE (fs::exists (shared / "v.away" / ".presets.export-1a2b3c"));
}

// The damaged settings file is set aside, and in the moment before, the user
// puts a good backup in its place: the backup is read, not set aside, and
// stays as it was.
TEST (Storage, AGoodFilePutInPlaceOfADamagedOneStays)
{
    const TemporaryFolder folder;
    const auto home = folder / "home";
    const std::string good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                             "  <VALUE name=\"midiprogramchangedisabled\" val=\"true\"/>\n"
                             "  <VALUE name=\"scale\" val=\"1.5\"/>\n</PROPERTIES>\n";
    writeFile (settingsFile (home), "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"scale\"");
    writeFile (folder / "backup.xml", good);

    EXPECT_EQ (run (HostProcess::preloaded (KIV_RACE_AT_RENAME, render (KIV_VST3_BUNDLE, folder / "out.wav"),
                                            { "KIV_RACE_AT_RENAME=put-back-settings",
                                              "KIV_RACE_FILE=" + (folder / "backup.xml").string() }),
                    home, folder.path()),
               0);
    EXPECT_EQ (FileContents::of (settingsFile (home)), good);
    for (const auto& entry : everythingIn (settingsFolder (home)))
        EXPECT_EQ (entry.find (".unreadable"), std::string::npos) << entry;
}

// A folder of the user's own, with presets of theirs and one file named like
// a factory preset, chosen as the preset location: nothing is written into it.
TEST (Storage, UsersOwnFolderChosenAsTheLocationStaysAsItWas)
{
    const TemporaryFolder folder;
    const auto home = folder / "home";
    const auto mine = folder / "mine";
    const auto bank = PresetFiles::loadFactoryBank();
    const auto* first = bank->getChildByName ("programs")->getChildElement (0);
    const auto factoryNamed = first->getStringAttribute ("category").replaceCharacter ('\\', '/') + "/" +
                              first->getStringAttribute ("programname") + ".psorvikx";
    for (const auto& name : { "One.psorvikx", "Two.psorvikx", "Three.psorvikx", factoryNamed.toRawUTF8() })
        writeFile (mine / "presets" / name, "<kiv><programs><program programname=\"Mine\"/></programs></kiv>");
    writeFile (settingsFile (home),
               "<PROPERTIES><VALUE name=\"presetDirectory\" val=\"" + mine.string() + "/\"/></PROPERTIES>");
    const auto before = FileContents::ofFolder (mine);

    EXPECT_EQ (run (render (KIV_VST3_BUNDLE, folder / "out.wav"), home, folder.path()), 0);
    EXPECT_EQ (FileContents::ofFolder (mine), before);
    EXPECT_FALSE (fs::exists (presetFolder (home)));
}

// HOME=D/link/../home, where link leads to D/elsewhere/sub: the system's HOME
// is D/elsewhere/home, and that is where the settings and presets go, not to
// D/home, where the path would lead as text.
TEST (Storage, HomeThroughALinkAndDotDotIsWhereTheSystemTakesIt)
{
    const TemporaryFolder folder;
    fs::create_directories (folder / "elsewhere" / "sub");
    fs::create_directory_symlink (folder / "elsewhere" / "sub", folder / "link");

    EXPECT_EQ (run (render (KIV_VST3_BUNDLE, folder / "out.wav"), folder / "link" / ".." / "home", folder.path()), 0);
    EXPECT_EQ (readablePresets (presetFolder (folder / "elsewhere" / "home")), programsOfTheBank());
    EXPECT_FALSE (fs::exists (folder / "home"));
}

// An export cut short the moment its staging folder appears. Killed, it
// leaves that folder behind, which the next start removes before it exports
// the whole bank. Stopped while the user makes the preset folder, its bank
// does not take that folder's place, however empty, and its staging folder
// goes. Stopped while its staging folder, or what it has written there, is
// taken (as another start's clean-up takes it where file locks keep no one
// out), it puts nothing in place, and the next start exports the whole bank.
// An export takes some tens of milliseconds and may be done before the test
// acts; it is then tried again in a new home.
TEST (Storage, AnExportCutShortLeavesNothingAndReplacesNoFolder)
{
    struct Case
    {
        const char* name;
        // Acts on the exporting render and checks what follows; false when the bank was in place first.
        std::function<bool (SpawnedProcess& exporting, const fs::path& home, const fs::path& logs)> cutShort;
    };
    const Case cases[] = {
        { "killed",
          [] (SpawnedProcess& exporting, const fs::path& home, const fs::path& logs)
          {
              exporting.sendSignal (SIGKILL);
              exporting.wait();
              if (fs::exists (presetFolder (home)))
                  return false;
              EXPECT_FALSE (stagingFoldersBeside (presetFolder (home)).empty()) << "nothing left to remove";

              EXPECT_EQ (run (render (KIV_VST3_BUNDLE, logs / "out.wav"), home, logs), 0);
              EXPECT_EQ (readablePresets (presetFolder (home)), programsOfTheBank());
              return true;
          } },
        { "the preset folder made meanwhile",
          [] (SpawnedProcess& exporting, const fs::path& home, const fs::path&)
          {
              const auto presets = presetFolder (home);
              exporting.pause();
              const bool made = ::mkdir (presets.c_str(), 0700) == 0;
              const int error = errno;
              struct stat before = {};
              ::stat (presets.c_str(), &before);
              exporting.sendSignal (SIGCONT);
              EXPECT_EQ (exporting.wait(), 0);
              if (! made)
              {
                  EXPECT_EQ (error, EEXIST);
                  return false;
              }

              struct stat after = {};
              EXPECT_EQ (::lstat (presets.c_str(), &after), 0);
              EXPECT_TRUE (S_ISDIR (after.st_mode));
              EXPECT_EQ (after.st_ino, before.st_ino);
              EXPECT_EQ (after.st_mode & 07777, 0700u);
              EXPECT_TRUE (fs::is_empty (presets));
              return true;
          } },
        { "its staging folder taken", [] (SpawnedProcess& exporting, const fs::path& home, const fs::path& logs)
          { return takenWhileStopped (exporting, home, logs, false); } },
        { "what it wrote taken", [] (SpawnedProcess& exporting, const fs::path& home, const fs::path& logs)
          { return takenWhileStopped (exporting, home, logs, true); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        bool cutShort = false;
        for (int attempt = 0; attempt < 10 && ! cutShort; ++attempt)
        {
            const TemporaryFolder folder;
            const auto home = folder / "home";
            fs::create_directories (presetFolder (home).parent_path());
            const auto exporting = renderUntilItStages (home, folder.path());
            cutShort = c.cutShort (*exporting, home, folder.path());
            if (cutShort)
            {
                EXPECT_EQ (stagingFoldersBeside (presetFolder (home)), std::vector<std::string>());
            }
        }
        EXPECT_TRUE (cutShort) << "every export was done before the test could act";
    }
}
