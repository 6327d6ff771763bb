// The built plug-in's settings and preset folder when the world is unkind,
// through kiv-host: a settings lock that another process keeps, first starts
// at once with a lock file that cannot be opened, HOMEs that no path reaches
// or that go through a link and "..", a settings file cut short or kept
// elsewhere through a link, and a folder of the user's own chosen as the
// preset location.
#include "BuiltFormat.h"
#include "DocumentFiles.h"
#include "FileContents.h"
#include "PresetFiles.h"
#include "SpawnedProcess.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include <fcntl.h>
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

// The editor's scale changed by dragging its corner, with a settings file
// that the framework cannot read (cut short after complete elements, as a
// full disk leaves it) and with one that is a link into another folder, as
// dotfile managers leave it: the first is kept byte for byte beside it, the
// link stays a link and the file it leads to holds the new scale with its
// permissions.
TEST (Storage, ScaleChangeKeepsACutShortOrLinkedSettingsFile)
{
    const std::string cutShort = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                 "  <VALUE name=\"midiprogramchangedisabled\" val=\"true\"/>\n";
    for (const bool linked : { false, true })
    {
        SCOPED_TRACE (linked ? "linked" : "cut short");
        const TemporaryFolder folder;
        const auto home = folder / "home";
        const auto dotfile = home / "dotfiles" / "KIV-Sorvik.xml";
        if (linked)
        {
            writeFile (dotfile, "<PROPERTIES><VALUE name=\"scale\" val=\"1\"/></PROPERTIES>");
            fs::permissions (dotfile, fs::perms (0600));
            fs::create_directories (settingsFolder (home));
            fs::create_symlink ("../../dotfiles/KIV-Sorvik.xml", settingsFile (home));
        }
        else
        {
            writeFile (settingsFile (home), cutShort);
        }

        // 199 pixels wider: a scale of 1.25.
        const std::vector<std::string> arguments {
            KIV_RUN_ON_OWN_DISPLAY,           KIV_HOST_PATH,   "editor", KIV_VST3_BUNDLE, "--out",
            (folder / "opened.png").string(), "--drag-corner", "199",    "--reopen",      "0"
        };
        EXPECT_EQ (run (arguments, home, folder.path()), 0) << FileContents::of (folder / "err.txt");

        EXPECT_EQ (settingsValue (settingsFile (home), "scale"), "1.25");
        if (linked)
        {
            EXPECT_TRUE (fs::is_symlink (settingsFile (home)));
            EXPECT_EQ (settingsValue (dotfile, "scale"), "1.25");
            EXPECT_EQ (fs::status (dotfile).permissions(), fs::perms (0600));
        }
        else
        {
            EXPECT_EQ (FileContents::of (settingsFolder (home) / "KIV-Sorvik.xml.unreadable"), cutShort);
        }
    }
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
