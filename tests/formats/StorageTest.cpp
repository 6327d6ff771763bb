// The built plug-in's settings and preset folder when the world is unkind,
// through kiv-host: a settings lock that another process keeps, first starts
// at once with a lock file that cannot be opened, and HOMEs that no path
// reaches.
#include "BuiltFormat.h"
#include "DocumentFiles.h"
#include "PresetFiles.h"
#include "SpawnedProcess.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>

#include <fcntl.h>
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
} // namespace

// Another process keeps the settings lock, as a stopped host or an older
// version would: the render takes a moment longer than without, not half a
// minute, and the factory bank is written all the same.
TEST (Storage, RendersWhileAnotherProcessKeepsTheSettingsLock)
{
    const auto secondsToRender = [] (bool locked)
    {
        const TemporaryFolder folder;
        const auto home = folder / "home";
        fs::create_directories (settingsFolder (home));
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
        EXPECT_EQ (readablePresets (presetFolder (home)), programsOfTheBank());
        return took.count();
    };
    const auto unlocked = secondsToRender (false);
    EXPECT_LT (secondsToRender (true) - unlocked, 5.0) << "seconds longer; each use of the lock used to wait five";
}

// Several hosts, or one host's formats side by side, starting for the first
// time at once, with a lock file that cannot be opened (here a folder in its
// place): one complete bank is put in place, and nothing half-written stays.
TEST (Storage, FirstStartsAtOnceLeaveACompleteBank)
{
    const auto formats = BuiltFormat::all();
    for (int round = 0; round < 2; ++round)
    {
        const TemporaryFolder folder;
        const auto home = folder / "home";
        fs::create_directories (settingsFolder (home) / ".KIV-Sorvik.xml.lock");

        std::vector<std::unique_ptr<SpawnedProcess>> starts;
        for (int i = 0; i < 4; ++i)
        {
            const auto logs = folder / ("start" + std::to_string (i));
            fs::create_directory (logs);
            starts.push_back (
                std::make_unique<SpawnedProcess> (render (formats[(size_t) i % formats.size()].path, logs / "out.wav"),
                                                  home, logs / "out.txt", logs / "err.txt"));
        }
        for (auto& start : starts)
            EXPECT_EQ (start->wait(), 0);

        EXPECT_EQ (readablePresets (presetFolder (home)), programsOfTheBank()) << "round " << round;
        for (const auto& entry : fs::directory_iterator (presetFolder (home).parent_path()))
            EXPECT_EQ (entry.path().filename(), "presets") << "round " << round;
    }
}

// A relative HOME, with the plug-in in the working folder, and a HOME that is
// not UTF-8: the plug-in plays, and writes nothing at all.
TEST (Storage, HomeNoPathReachesGetsNothingWritten)
{
    const TemporaryFolder folder;
    const auto work = folder / "work";
    const auto plugin = work / "plug-ins" / fs::path (KIV_VST3_BUNDLE).filename();
    fs::create_directories (plugin);
    fs::copy (KIV_VST3_BUNDLE, plugin, fs::copy_options::recursive);
    fs::create_directory (folder / "home\xff");
    const auto before = everythingIn (folder.path());

    const std::pair<std::string, std::string> homes[] = { { "relative", "home" },
                                                          { "not UTF-8", (folder / "home\xff").string() } };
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
