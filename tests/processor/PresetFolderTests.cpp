#include "DocumentCheck.h"
#include "DocumentFiles.h"
#include "FileContents.h"
#include "ForkedChild.h"
#include "ProcessorHarness.h"
#include "SettingsDocument.h"
#include "UnreadableCopies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::File home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File settingsFolder()
{
    return home().getChildFile (".config/QuillonSoundWorks");
}

juce::File defaultPresetFolder()
{
    return settingsFolder().getChildFile ("KIV-Sorvik/presets");
}

// Each test starts from a home with nothing in it.
struct PresetFixture : public ::testing::Test
{
    PresetFixture() { settingsFolder().deleteRecursively(); }
    ~PresetFixture() override { settingsFolder().deleteRecursively(); }
};

juce::String presetText (const juce::String& name, float cutoff)
{
    return "<kiv><programs><program programname=\"" + name + "\" filtercutoff=\"" + juce::String (cutoff) +
           "\"/></programs></kiv>";
}

void writePreset (const juce::File& file, const juce::String& name, float cutoff)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (presetText (name, cutoff));
}

std::filesystem::path pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

int numberOfPrograms (const juce::XmlElement& bank)
{
    return bank.getChildByName ("programs")->getNumChildElements();
}

int countUnreadable (const juce::Array<juce::File>& presets)
{
    return (int) std::count_if (presets.begin(), presets.end(),
                                [] (const auto& preset)
                                { return DocumentFiles::readDocumentFile (preset) == nullptr; });
}

// Every write beyond this many bytes fails, as on a full disk.
void limitFileSize (rlim_t bytes)
{
    const rlimit limit { bytes, bytes };
    setrlimit (RLIMIT_FSIZE, &limit);
}

// A pipe between the test and its forked copies: the copies wait until the
// test lets them go, all at once, or tell the test they have come so far.
class Gate
{
public:
    Gate() { [[maybe_unused]] const int made = pipe (ends); }
    ~Gate()
    {
        for (const int end : ends)
            if (end >= 0)
                close (end);
    }

    // In a copy: returns when the test opens the gate.
    void waitUntilOpen()
    {
        closeEnd (1);
        char byte = 0;
        while (read (ends[0], &byte, 1) < 0 && errno == EINTR)
        {
        }
    }
    void open() { closeEnd (1); }

    // In a copy: tells the test; in the test: waits until a copy has told.
    void tell()
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = write (ends[1], &byte, 1);
    }
    bool heard()
    {
        closeEnd (1);
        char byte = 0;
        ssize_t got = 0;
        while ((got = read (ends[0], &byte, 1)) < 0 && errno == EINTR)
        {
        }
        return got == 1;
    }

private:
    void closeEnd (int which)
    {
        if (ends[which] >= 0)
            close (ends[which]);
        ends[which] = -1;
    }

    int ends[2] = { -1, -1 };
};

juce::File lockFile()
{
    return settingsFolder().getChildFile (".KIV-Sorvik.xml.lock");
}

// Something no file can be opened as.
void putFolderInPlaceOfTheLockFile()
{
    lockFile().deleteFile();
    ASSERT_TRUE (lockFile().createDirectory());
}

int countedPresets (const juce::File& folder)
{
    const auto presets = PresetFiles::findPresetFiles (folder);
    return countUnreadable (presets) == 0 ? presets.size() : -1;
}

juce::StringArray exportsBeside (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : folder.getParentDirectory().findChildFiles (juce::File::findDirectories, false, "*"))
        if (entry.getFileName().startsWith (".presets.export"))
            names.add (entry.getFileName());
    return names;
}

juce::File settingsFile()
{
    return settingsFolder().getChildFile ("KIV-Sorvik.xml");
}

void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    std::ofstream (pathOf (file), std::ios::binary) << bytes;
}

// A value of the settings file, as another process would read it.
juce::String valueInSettingsFile (const char* key)
{
    if (const auto xml = juce::parseXML (settingsFolder().getChildFile ("KIV-Sorvik.xml")))
        for (const auto* value : xml->getChildIterator())
            if (value->getStringAttribute ("name").equalsIgnoreCase (key))
                return value->getStringAttribute ("val");
    return {};
}

// The user that a test which must be refused runs as: its own, or when it
// runs as root, one that root can become. False when there is none.
bool userWhomPermissionsStop (uid_t& user, gid_t& group)
{
    user = geteuid();
    group = getegid();
    return user != 0 || ForkedChild::findUnprivilegedUser (user, group);
}

// A new folder outside the test's home, which an unprivileged user may not enter.
juce::File folderOutsideTheHome (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, {});
}

} // namespace

TEST_F (PresetFixture, SettingsFileAndKeys)
{
    {
        KivCore core;
        auto& settings = core.getSettingsStore();
        EXPECT_FALSE (settings.isMidiProgramChangeDisabled());
        EXPECT_EQ (settings.getEditorScale(), 1.0);
        EXPECT_EQ (settings.getSettingsFile(), settingsFolder().getChildFile ("KIV-Sorvik.xml"));
        settings.setMidiProgramChangeDisabled (true);
        settings.setMidiProgramChangeDisabled (false);
        EXPECT_TRUE (settings.getSettingsFile().loadFileAsString().contains ("false"));
        settings.setEditorScale (1.5f);
    }

    // Each value is on disk at once; "true" in any case counts, other words do not.
    const std::pair<const char*, bool> values[] = {
        { "TRUE", true }, { "true", true }, { "yes", false }, { "1", false }, { "", false }
    };
    for (const auto& [text, disabled] : values)
    {
        settingsFolder()
            .getChildFile ("KIV-Sorvik.xml")
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                              "  <VALUE name=\"MidiProgramChangeDisabled\" val=\"" +
                              juce::String (text) + "\"/>\n  <VALUE name=\"scale\" val=\"1.5\"/>\n</PROPERTIES>\n");
        KivCore core;
        EXPECT_EQ (core.getSettingsStore().isMidiProgramChangeDisabled(), disabled) << text;
        EXPECT_EQ (core.getSettingsStore().getEditorScale(), 1.5);
    }
}

TEST_F (PresetFixture, InstancesDoNotUndoEachOthersKeys)
{
    KivCore first, second;
    first.getSettingsStore().setEditorScale (2.0f);
    second.getSettingsStore().setMidiProgramChangeDisabled (true);
    const auto text = first.getSettingsStore().getSettingsFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("\"2\"") || text.contains ("\"2.0\"")) << text;
    EXPECT_TRUE (text.contains ("true")) << text;
}

// A value that the file holds already is not written again, also when
// another instance saved it: the file stays the one it was. A changed value
// is saved at once; the value an instance held already is not a change.
TEST_F (PresetFixture, UnchangedValuesAreNotWrittenAgain)
{
    const auto identity = []
    {
        struct stat status = {};
        return ::stat (pathOf (settingsFile()).c_str(), &status) == 0 ? status.st_ino : 0;
    };
    SettingsStore first, second;
    first.setEditorScale (2.0f);
    first.setMidiProgramChangeDisabled (true);
    const auto saved = identity();
    ASSERT_NE (saved, 0u);

    first.setEditorScale (2.0f);
    first.setMidiProgramChangeDisabled (true);
    second.setEditorScale (2.0f);
    EXPECT_EQ (identity(), saved);

    second.setEditorScale (1.5f);
    EXPECT_NE (identity(), saved);
    EXPECT_EQ (valueInSettingsFile ("scale"), "1.5");
    EXPECT_EQ (valueInSettingsFile ("midiprogramchangedisabled"), "true");

    // The value an instance holds, stored again after another instance saved
    // a new one (an editor opened again at the scale it last had), is not a
    // change of the user's: the new value stays, and the instance takes it.
    const auto savedByTheSecond = identity();
    first.setEditorScale (2.0f);
    EXPECT_EQ (identity(), savedByTheSecond);
    EXPECT_EQ (first.getEditorScale(), 1.5);
}

// The value an instance holds stands for what it last read: stored again,
// after another instance saved a new one, it writes nothing, also when the
// file held no such key then (the editor opening at the default scale), or
// held the same number in other text. A first start, with nothing in the
// file, stores the scale its editor opens at.
TEST_F (PresetFixture, AValueHeldIsNotAChangeOfTheUsers)
{
    struct Case
    {
        const char* fileBefore; // nothing: no settings file
        float held;
    };
    const Case cases[] = {
        { nullptr, 1.0f },
        { "<PROPERTIES><VALUE name=\"midiprogramchangedisabled\" val=\"true\"/></PROPERTIES>", 1.0f },
        { "<PROPERTIES><VALUE name=\"scale\" val=\"1.50\"/></PROPERTIES>", 1.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileBefore != nullptr ? c.fileBefore : "no file");
        settingsFolder().deleteRecursively();
        if (c.fileBefore != nullptr)
            writeBytes (settingsFile(), c.fileBefore);
        SettingsStore holding, saving;
        saving.setEditorScale (1.75f);
        holding.setEditorScale (c.held);
        EXPECT_EQ (valueInSettingsFile ("scale"), "1.75");
        EXPECT_EQ (holding.getEditorScale(), 1.75);
    }

    settingsFolder().deleteRecursively();
    SettingsStore().setEditorScale (1.0f);
    EXPECT_EQ (valueInSettingsFile ("scale").getDoubleValue(), 1.0);
}

// A read error that passes (here: no file handle free) neither keeps the
// settings in memory for good nor lets an instance write values it never
// read over the user's. A default it assumed is not a change, as when the
// editor stores the scale it opens at; a change waits until it is saved, with
// the file's other values kept, and no value read from the file undoes it.
// Started without the file, an instance does not know the folder the user
// chose, and writes no factory bank.
TEST_F (PresetFixture, APassingReadErrorLosesNoSetting)
{
    const auto chosen = folderOutsideTheHome ("chosen");
    ASSERT_TRUE (chosen.createDirectory());
    const auto chosenText = chosen.getFullPathName() + "/";
    struct Case
    {
        const char* name;
        // In a forked copy: 0 when all went as it should.
        std::function<int()> steps;
        double scale;
        const char* midiProgramChangeDisabled;
    };
    // Runs the steps while the process has no file handle free; false when
    // the settings file was written meanwhile, which it cannot be read.
    const auto withNoFreeHandle = [] (const std::function<void()>& steps)
    {
        const auto stored = FileContents::of (pathOf (settingsFile()));
        rlimit handles {};
        getrlimit (RLIMIT_NOFILE, &handles);
        handles.rlim_cur = std::min<rlim_t> (handles.rlim_max, 256);
        setrlimit (RLIMIT_NOFILE, &handles);
        std::vector<int> taken;
        for (int handle; (handle = open ("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken.push_back (handle);
        steps();
        for (const int handle : taken)
            close (handle);
        return FileContents::of (pathOf (settingsFile())) == stored;
    };
    const Case cases[] = {
        { "built without the file, then the editor's opening scale stored",
          [&]
          {
              std::unique_ptr<SettingsStore> settings;
              if (! withNoFreeHandle ([&] { settings = std::make_unique<SettingsStore>(); }))
                  return 3;
              settings->exportFactoryPresets (*PresetFiles::loadFactoryBank());
              settings->setEditorScale (1.0f);
              return settings->getEditorScale() == 1.5 && settings->isMidiProgramChangeDisabled() ? 0 : 4;
          },
          1.5, "true" },
        { "built without the file, a change made then and again once the file reads",
          [&]
          {
              std::unique_ptr<SettingsStore> settings;
              if (! withNoFreeHandle (
                      [&]
                      {
                          settings = std::make_unique<SettingsStore>();
                          settings->setEditorScale (2.0f);
                      }))
                  return 3;
              settings->setEditorScale (2.0f);
              return 0;
          },
          2.0, "true" },
        { "a change while no handle is free, then the instance's end",
          [&]
          {
              SettingsStore settings;
              return withNoFreeHandle ([&] { settings.setEditorScale (2.0f); }) ? 0 : 3;
          },
          2.0, "true" },
        { "a failed change, then a change of another key",
          [&]
          {
              SettingsStore settings;
              if (! withNoFreeHandle ([&] { settings.setEditorScale (2.0f); }))
                  return 3;
              settings.setMidiProgramChangeDisabled (false);
              return settings.getEditorScale() == 2.0 ? 0 : 4;
          },
          2.0, "false" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settingsFolder().deleteRecursively();
        writeBytes (settingsFile(), ("<PROPERTIES><VALUE name=\"midiprogramchangedisabled\" val=\"true\"/>"
                                     "<VALUE name=\"presetDirectory\" val=\"" +
                                     chosenText + "\"/><VALUE name=\"scale\" val=\"1.5\"/></PROPERTIES>")
                                        .toStdString());
        ForkedChild changing (
            [&]
            {
                // Changes made before, so that a sanitizer's first look at the
                // types on the way, which needs handles of its own, is behind it.
                {
                    SettingsStore warmingUp;
                    warmingUp.setEditorScale (1.75f);
                    warmingUp.setEditorScale (1.5f);
                }
                return c.steps();
            });
        const auto outcome = changing.wait();
        EXPECT_TRUE (outcome.succeeded()) << outcome.describe();
        EXPECT_EQ (valueInSettingsFile ("scale").getDoubleValue(), c.scale);
        EXPECT_EQ (valueInSettingsFile ("midiprogramchangedisabled"), c.midiProgramChangeDisabled);
        EXPECT_EQ (valueInSettingsFile ("presetDirectory"), chosenText);
        EXPECT_FALSE (defaultPresetFolder().exists());
        EXPECT_FALSE (chosen.getChildFile ("presets").exists());
    }
    chosen.deleteRecursively();
}

// Two processes changing settings at once: each reads, changes and saves the
// file under a lock between processes, so neither undoes the other's change;
// also when the lock file cannot be opened (left by a host that ran as
// another user, or a folder in its place). Each waits for the lock longer
// than any save holds it, however busy the disk: what is tested is the lock,
// not the disk's speed.
TEST_F (PresetFixture, ProcessesChangingSettingsAtOnceUndoNothing)
{
    static constexpr SettingsFileLock::Waits longerThanAnyHold { 600000, 600000 };
    for (const bool openableLockFile : { true, false })
    {
        settingsFolder().deleteRecursively();
        settingsFolder().createDirectory();
        if (! openableLockFile)
            putFolderInPlaceOfTheLockFile();

        constexpr int changes = 150;
        ForkedChild scaling (
            []
            {
                SettingsStore settings (longerThanAnyHold);
                int undone = 0;
                for (int i = 1; i <= changes; ++i)
                {
                    settings.setEditorScale ((float) i);
                    undone += valueInSettingsFile ("scale").getIntValue() != i ? 1 : 0;
                }
                return std::min (undone, 100);
            });
        ForkedChild toggling (
            []
            {
                SettingsStore settings (longerThanAnyHold);
                int undone = 0;
                for (int i = 1; i <= changes; ++i)
                {
                    settings.setMidiProgramChangeDisabled (i % 2 == 1);
                    undone +=
                        valueInSettingsFile ("midiprogramchangedisabled") != (i % 2 == 1 ? "true" : "false") ? 1 : 0;
                }
                return std::min (undone, 100);
            });

        SCOPED_TRACE (openableLockFile ? "lock file" : "folder in place of the lock file");
        EXPECT_EQ (scaling.wait().exitCode, 0) << "changes of the scale undone by the other process";
        EXPECT_EQ (toggling.wait().exitCode, 0) << "changes of the program-change setting undone by the other process";
        EXPECT_EQ (valueInSettingsFile ("scale").getIntValue(), changes);
        EXPECT_EQ (valueInSettingsFile ("midiprogramchangedisabled"), "false");
    }
}

// A lock path that holds anything but a lock file of the store's own (a
// link, another name of a file of the user's, a file of other contents,
// another user's file, a FIFO) counts as a lock file that cannot be opened: nothing is written into
// it or through it, and the settings are saved all the same.
TEST_F (PresetFixture, LockFilesOfOthersAreNeverWrittenInto)
{
    const auto diary = home().getChildFile ("diary.txt");
    const auto emptyLog = home().getChildFile ("empty.log");
    const std::pair<const char*, std::function<void()>> cases[] = {
        { "a link to a file of the user's",
          [&] { std::filesystem::create_symlink (pathOf (diary), pathOf (lockFile())); } },
        { "a link to an empty file of the user's",
          [&] { std::filesystem::create_symlink (pathOf (emptyLog), pathOf (lockFile())); } },
        { "another name of an empty file of the user's",
          [&] { std::filesystem::create_hard_link (pathOf (emptyLog), pathOf (lockFile())); } },
        { "a file of other contents", [] { writeBytes (lockFile(), "Dear lock, you are mine now."); } },
        // Where the test can give one away.
        { "another user's empty file",
          []
          {
              uid_t other = 0;
              gid_t group = 0;
              writeBytes (lockFile(), "");
              if (geteuid() != 0 || ! ForkedChild::findUnprivilegedUser (other, group))
                  lockFile().deleteFile();
              else
                  ASSERT_EQ (chown (pathOf (lockFile()).c_str(), other, group), 0);
          } },
        { "a FIFO", [] { ASSERT_EQ (mkfifo (pathOf (lockFile()).c_str(), 0644), 0); } },
    };
    for (const auto& [kind, putInPlace] : cases)
    {
        SCOPED_TRACE (kind);
        settingsFolder().deleteRecursively();
        settingsFolder().createDirectory();
        writeBytes (diary, "Dear diary, today I kept a lock file.");
        writeBytes (emptyLog, "");
        putInPlace();
        const auto before = FileContents::ofFolder (pathOf (home()));
        const auto standing = std::filesystem::symlink_status (pathOf (lockFile())).type();

        {
            SettingsStore settings;
            settings.setEditorScale (1.5f);
        }
        EXPECT_EQ (valueInSettingsFile ("scale"), "1.5");
        auto after = FileContents::ofFolder (pathOf (home()));
        for (const auto& [name, bytes] : before)
            EXPECT_EQ (after[name], bytes) << name;
        EXPECT_EQ (std::filesystem::symlink_status (pathOf (lockFile())).type(), standing);
    }
    diary.deleteFile();
    emptyLog.deleteFile();
}

// A lock kept by a process that no longer runs (a stopped host), taken the
// way older versions take it or the way this one does, holds nobody up for
// long: settings are changed and saved, and the first start exports the bank.
TEST_F (PresetFixture, StoppedLockHolderHoldsNothingUp)
{
    const std::pair<const char*, std::function<void()>> holders[] = {
        { "older version", [] { (new juce::InterProcessLock (lockFile().getFullPathName()))->enter (0); } },
        { "this version",
          []
          {
              SettingsFileLock lock (settingsFolder().getChildFile ("KIV-Sorvik.xml"));
              new SettingsFileLock::Holder (lock);
          } },
    };
    for (const auto& [version, takeLock] : holders)
    {
        SCOPED_TRACE (version);
        settingsFolder().deleteRecursively();
        settingsFolder().createDirectory();
        Gate taken;
        ForkedChild holder (
            [&takeLock = takeLock, &taken]
            {
                // The lock stays with the copy: it is stopped, never ended.
                takeLock();
                taken.tell();
                raise (SIGSTOP);
                return 0;
            });
        ASSERT_TRUE (taken.heard());

        // Each use of the lock waits a fifth of a second; five seconds used
        // to be waited. Only the wait is timed: the saves that follow it take
        // as long as the disk takes.
        const auto millisecondsOf = [] (const std::function<void()>& use)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            use();
            return juce::Time::getMillisecondCounterHiRes() - start;
        };
        SettingsFileLock lock (settingsFolder().getChildFile ("KIV-Sorvik.xml"));
        for (int use = 0; use < 3; ++use)
            EXPECT_LT (millisecondsOf ([&] { const SettingsFileLock::Holder hold (lock); }), 1000.0);
        // Every use of the store goes on all the same.
        auto settings = std::make_unique<SettingsStore>();
        settings->setEditorScale (2.0f);
        settings->setMidiProgramChangeDisabled (true);
        settings.reset();
        {
            KivCore core;
            EXPECT_EQ (countedPresets (defaultPresetFolder()), numberOfPrograms (*PresetFiles::loadFactoryBank()));
        }
        EXPECT_EQ (valueInSettingsFile ("scale").getIntValue(), 2);
        EXPECT_EQ (valueInSettingsFile ("midiprogramchangedisabled"), "true");
    }
}

// Saves killed before they were done leave their temporary files where the
// settings file is written: beside it, or beside the file a link leads to.
// The next save removes them; files of the user's named like the temporary
// files of older versions stay as they are.
TEST_F (PresetFixture, AbandonedTemporarySettingsFilesGoWithTheNextSave)
{
    const auto dotfiles = home().getChildFile ("dotfiles");
    const juce::StringArray usersOwn { "KIV-Sorvik_template.xml", "KIV-Sorvik_temp notes.xml",
                                       "KIV-Sorvik_temp1a2b3c4d.xml" };
    for (const bool linked : { false, true })
    {
        SCOPED_TRACE (linked ? "linked settings file" : "settings file");
        settingsFolder().deleteRecursively();
        dotfiles.deleteRecursively();
        if (linked)
        {
            writeBytes (dotfiles.getChildFile ("KIV-Sorvik.xml"), "<PROPERTIES/>");
            settingsFolder().createDirectory();
            std::filesystem::create_symlink (pathOf (dotfiles.getChildFile ("KIV-Sorvik.xml")),
                                             pathOf (settingsFile()));
        }
        SettingsStore settings;
        settings.setEditorScale (1.5f);
        const auto abandoned = (linked ? dotfiles : settingsFolder()).getChildFile (".kiv-0badc0de.tmp");
        writeBytes (abandoned, "<PROPERTIES/>");
        for (const auto& name : usersOwn)
            writeBytes (settingsFolder().getChildFile (name), "mine");

        settings.setEditorScale (2.0f);
        EXPECT_FALSE (abandoned.exists());
        for (const auto& name : usersOwn)
            EXPECT_EQ (FileContents::of (pathOf (settingsFolder().getChildFile (name))), "mine") << name;
        EXPECT_EQ (valueInSettingsFile ("scale").getDoubleValue(), 2.0);
    }
    dotfiles.deleteRecursively();
}

// Every settings file that the framework's reader would not take is kept
// beside it byte for byte, with its permissions, before anything is written
// in its place; the new file gets those permissions too, and the settings
// start from their defaults. Anything but a regular file at the path (a
// folder, a FIFO, a link to a folder of the user's) is left as it is: the
// settings live in memory, and nothing is set aside.
TEST_F (PresetFixture, UnreadableSettingsFilesAreKeptAsFound)
{
    const std::string entries = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                "  <VALUE name=\"scale\" val=\"2\"/>\n  <VALUE name=\"midiprogramchangedisabled\" "
                                "val=\"true\"/>\n";
    const auto song = home().getChildFile ("song");
    struct Case
    {
        const char* kind;
        std::string bytes;                     // the settings file's, set aside as they are
        std::function<void()> putInPlace = {}; // else what stands at the path instead, left as it is
        std::filesystem::perms permissions = std::filesystem::perms (0644);
        std::filesystem::perms permissionsOfNew = std::filesystem::perms (0644);
    };
    const Case cases[] = {
        { "cut short after complete elements", entries },
        { "another document", "<OTHER><VALUE name=\"scale\" val=\"2\"/></OTHER>" },
        { "empty", "" },
        { "binary", std::string ("PROP\0\0\0\1", 8) },
        { "a processing instruction", "<PROPERTIES><?x?><VALUE name=\"scale\" val=\"2\"/></PROPERTIES>" },
        { "larger than a document may be", entries + std::string (DocumentCheck::maxBytes, ' ') + "</PROPERTIES>" },
        { "only its owner may read it",
          "<PROPERTIES>",
          {},
          std::filesystem::perms (0600),
          std::filesystem::perms (0600) },
        // Nothing runs a settings file.
        { "executable", "<PROPERTIES>", {}, std::filesystem::perms (0755), std::filesystem::perms (0644) },
        { "a folder", {}, [] { writeBytes (settingsFile().getChildFile ("inside.txt"), "mine"); } },
        { "a FIFO", {}, [] { ASSERT_EQ (mkfifo (pathOf (settingsFile()).c_str(), 0644), 0); } },
        { "a link to a folder of the user's",
          {},
          [&song]
          {
              writeBytes (song.getChildFile ("take.txt"), "mine");
              std::filesystem::create_directory_symlink (pathOf (song), pathOf (settingsFile()));
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        settingsFolder().deleteRecursively();
        song.deleteRecursively();
        settingsFolder().createDirectory();
        if (c.putInPlace)
        {
            c.putInPlace();
        }
        else
        {
            writeBytes (settingsFile(), c.bytes);
            std::filesystem::permissions (pathOf (settingsFile()), c.permissions);
        }
        const auto standing = std::filesystem::symlink_status (pathOf (settingsFile())).type();
        const auto contents = []
        {
            return std::filesystem::is_directory (pathOf (settingsFile()))
                       ? FileContents::ofFolder (pathOf (settingsFile()))
                       : std::map<std::string, std::string>();
        };
        const auto inside = contents();
        {
            // One instance finds the file, another writes the new one.
            SettingsStore finding;
        }
        {
            SettingsStore settings;
            EXPECT_EQ (settings.getEditorScale(), 1.0);
            EXPECT_FALSE (settings.isMidiProgramChangeDisabled());
            settings.setEditorScale (1.5f);
            EXPECT_EQ (settings.getEditorScale(), 1.5);
            EXPECT_EQ (settings.getSettingsFile() == juce::File(), (bool) c.putInPlace);
        }
        const auto copy = pathOf (settingsFolder().getChildFile ("KIV-Sorvik.xml.unreadable"));
        if (c.putInPlace)
        {
            EXPECT_EQ (std::filesystem::symlink_status (pathOf (settingsFile())).type(), standing);
            EXPECT_EQ (contents(), inside);
            EXPECT_EQ (settingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*.unreadable*"),
                       0);
        }
        else
        {
            EXPECT_EQ (FileContents::of (copy), c.bytes);
            EXPECT_EQ (std::filesystem::status (copy).permissions(), c.permissions);
            EXPECT_EQ (std::filesystem::status (pathOf (settingsFile())).permissions(), c.permissionsOfNew);
            EXPECT_EQ (valueInSettingsFile ("scale"), "1.5");
        }
    }
    song.deleteRecursively();
}

// A settings file its owner may not read (as users make one to keep a
// program from changing it) may be a good one: it is left as it is however
// often the settings change, and they live in memory. Root may read any
// file, so the test gives up root rights.
TEST_F (PresetFixture, SettingsFileThatCannotBeOpenedIsLeftAsItIs)
{
    uid_t user = 0;
    gid_t group = 0;
    if (! userWhomPermissionsStop (user, group))
        GTEST_SKIP() << "run as root, with no unprivileged user to become";
    const auto otherHome = folderOutsideTheHome ("kiv-unopenable");
    const auto file = otherHome.getChildFile (".config/QuillonSoundWorks/KIV-Sorvik.xml");
    writeBytes (file, "<PROPERTIES><VALUE name=\"scale\" val=\"2\"/></PROPERTIES>");
    for (auto entry = file; entry != otherHome.getParentDirectory(); entry = entry.getParentDirectory())
        ASSERT_EQ (chown (entry.getFullPathName().toRawUTF8(), user, group), 0);
    chmod (file.getFullPathName().toRawUTF8(), 0200);
    const auto before = FileContents::ofFolder (pathOf (otherHome));

    ForkedChild changing (
        [&]
        {
            if (! ForkedChild::dropRootRights())
                return 2;
            setenv ("HOME", otherHome.getFullPathName().toRawUTF8(), 1);
            SettingsStore settings;
            for (int i = 0; i < 2 * UnreadableCopies::maxCopies; ++i)
                settings.setEditorScale (1.5f);
            return settings.getEditorScale() == 1.5 && settings.getSettingsFile() == juce::File() ? 0 : 3;
        });
    const auto outcome = changing.wait();

    auto after = FileContents::ofFolder (pathOf (otherHome));
    for (const auto& [name, bytes] : before)
        EXPECT_EQ (after[name], bytes) << name;
    EXPECT_EQ ((int) std::filesystem::status (pathOf (file)).permissions(), 0200);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*.unreadable*"),
               0);
    otherHome.deleteRecursively();
    EXPECT_TRUE (outcome.succeeded()) << outcome.describe();
}

// Another program keeps swapping the settings file with a FIFO: each start
// reads the file, or finds the FIFO and keeps the settings in memory; none
// waits on the FIFO, and neither is set aside.
TEST_F (PresetFixture, SettingsFileSwappedWithAFifoIsNeitherWaitedOnNorSetAside)
{
    settingsFolder().createDirectory();
    const auto fifo = settingsFolder().getChildFile ("swapped");
    writeBytes (settingsFile(), "<PROPERTIES><VALUE name=\"scale\" val=\"2\"/></PROPERTIES>");
    ASSERT_EQ (mkfifo (pathOf (fifo).c_str(), 0644), 0);
    const auto swap = [&]
    {
        return renameat2 (AT_FDCWD, pathOf (settingsFile()).c_str(), AT_FDCWD, pathOf (fifo).c_str(),
                          RENAME_EXCHANGE) == 0;
    };
    if (! swap())
        GTEST_SKIP() << "the file system cannot swap two names";

    std::atomic<bool> starting { true };
    std::thread swapping (
        [&]
        {
            while (starting)
                swap();
        });
    int fromTheFile = 0;
    for (int start = 0; start < 300; ++start)
    {
        SettingsStore settings;
        fromTheFile += settings.getEditorScale() == 2.0 ? 1 : 0;
    }
    starting = false;
    swapping.join();

    const auto kinds =
        std::multiset<std::filesystem::file_type> { std::filesystem::symlink_status (pathOf (settingsFile())).type(),
                                                    std::filesystem::symlink_status (pathOf (fifo)).type() };
    EXPECT_EQ (kinds, (std::multiset<std::filesystem::file_type> { std::filesystem::file_type::regular,
                                                                   std::filesystem::file_type::fifo }));
    EXPECT_EQ (settingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*.unreadable*"), 0);
    EXPECT_GT (fromTheFile, 0);
}

// A file damaged over and over leaves a bounded number of copies, and no
// more bytes in them than allowed beyond the newest, which is always kept.
// Files of the user's named like copies, with numbers the store never
// writes, are neither counted nor removed.
TEST_F (PresetFixture, CopiesOfUnreadableSettingsAreBounded)
{
    const std::map<std::string, std::string> usersOwn {
        { "KIV-Sorvik.xml.unreadable-0", "mine" },   { "KIV-Sorvik.xml.unreadable-01", "mine" },
        { "KIV-Sorvik.xml.unreadable-1", "mine" },   { "KIV-Sorvik.xml.unreadable-+3", "mine" },
        { "KIV-Sorvik.xml.unreadable-007", "mine" },
    };
    for (const auto& [name, bytes] : usersOwn)
        writeBytes (settingsFolder().getChildFile (name), bytes);
    const auto damage = [] (const std::string& bytes)
    {
        writeBytes (settingsFile(), bytes);
        SettingsStore settings;
        settings.setEditorScale (1.5f);
    };
    const auto copies = [&usersOwn]
    {
        std::map<std::string, std::string> found;
        for (const auto& [name, bytes] : FileContents::ofFolder (pathOf (settingsFolder())))
            if (name.rfind ("KIV-Sorvik.xml.unreadable", 0) == 0 && usersOwn.count (name) == 0)
                found[name] = bytes;
        return found;
    };

    for (int i = 1; i <= 8; ++i)
        damage ("<PROPERTIES>" + std::to_string (i));
    auto kept = copies();
    EXPECT_EQ (kept.size(), (size_t) UnreadableCopies::maxCopies);
    EXPECT_EQ (kept["KIV-Sorvik.xml.unreadable-8"], "<PROPERTIES>8");
    for (const auto& [name, bytes] : usersOwn)
        EXPECT_EQ (FileContents::of (pathOf (settingsFolder().getChildFile (name))), bytes) << name;

    const std::string large (UnreadableCopies::maxBytes / 2 - 1024, ' ');
    for (const char* last : { "a", "b", "c" })
        damage (large + last);
    kept = copies();
    size_t bytes = 0;
    for (const auto& [name, copy] : kept)
        bytes += copy.size();
    EXPECT_LE (bytes, UnreadableCopies::maxBytes);
    EXPECT_EQ (kept["KIV-Sorvik.xml.unreadable-11"], large + "c");
    EXPECT_EQ (kept.count ("KIV-Sorvik.xml.unreadable-9"), 0u);

    // A copy whose number has many digits: the next ones count on from it,
    // and the limit holds.
    settingsFolder().deleteRecursively();
    writeBytes (settingsFolder().getChildFile ("KIV-Sorvik.xml.unreadable-999999999"), "old");
    for (int i = 1; i <= UnreadableCopies::maxCopies + 1; ++i)
        damage ("<PROPERTIES>" + std::to_string (i));
    kept = copies();
    EXPECT_EQ (kept.size(), (size_t) UnreadableCopies::maxCopies);
    EXPECT_EQ (kept["KIV-Sorvik.xml.unreadable-1000000005"], "<PROPERTIES>6");

    // Another user's copy, where the test can give one away, is neither
    // counted nor removed.
    uid_t other = 0;
    gid_t group = 0;
    if (geteuid() != 0 || ! ForkedChild::findUnprivilegedUser (other, group))
        return;
    settingsFolder().deleteRecursively();
    const auto theirs = settingsFolder().getChildFile ("KIV-Sorvik.xml.unreadable");
    writeBytes (theirs, "theirs");
    ASSERT_EQ (chown (pathOf (theirs).c_str(), other, group), 0);
    for (int i = 1; i <= UnreadableCopies::maxCopies + 1; ++i)
        damage ("<PROPERTIES>" + std::to_string (i));
    kept = copies();
    EXPECT_EQ (kept.size(), (size_t) UnreadableCopies::maxCopies + 1);
    EXPECT_EQ (kept["KIV-Sorvik.xml.unreadable"], "theirs");
}

// The settings path links to a damaged file of another name, beside the
// user's own files named like its copies would be: the file is kept under
// the settings file's copy name, and the user's files stay as they are.
TEST_F (PresetFixture, CopiesOfAFileALinkLeadsToAreNamedAfterTheSettingsFile)
{
    const auto dotfiles = home().getChildFile ("dotfiles");
    dotfiles.deleteRecursively();
    writeBytes (dotfiles.getChildFile ("notes"), "not settings");
    std::map<std::string, std::string> usersOwn;
    for (const char* suffix : { "", "-2", "-3", "-4", "-5" })
        usersOwn[std::string ("notes.unreadable") + suffix] = "mine";
    for (const auto& [name, bytes] : usersOwn)
        writeBytes (dotfiles.getChildFile (name), bytes);
    settingsFolder().createDirectory();
    ASSERT_EQ (symlink (dotfiles.getChildFile ("notes").getFullPathName().toRawUTF8(),
                        settingsFile().getFullPathName().toRawUTF8()),
               0);

    SettingsStore().setEditorScale (1.5f);
    for (const auto& [name, bytes] : usersOwn)
        EXPECT_EQ (FileContents::of (pathOf (dotfiles.getChildFile (name))), bytes) << name;
    EXPECT_EQ (FileContents::of (pathOf (dotfiles.getChildFile ("KIV-Sorvik.xml.unreadable"))), "not settings");
    EXPECT_TRUE (settingsFile().isSymbolicLink());
    dotfiles.deleteRecursively();
}

// Entries of others that would be written back beyond what the plug-in reads
// (letters that the writer spells as references) are dropped when the
// settings are saved, so no change makes the file unreadable; an entry of
// others that can be written back is kept.
TEST_F (PresetFixture, SettingsAreNeverWrittenUnreadable)
{
    std::string accents;
    for (int i = 0; i < 1000000; ++i)
        accents += "\xc3\xa9";
    const std::pair<std::string, bool> entries[] = {
        { "<VALUE name=\"other\" val=\"" + accents + "\"/>", false },
        { "<VALUE name=\"other\"><text>" + accents + "</text></VALUE>", false },
        { "<VALUE name=\"other\" val=\"kept\"/><VALUE name=\"more\"><a b=\"c\"/></VALUE>", true },
    };
    for (const auto& [entry, keptAsItIs] : entries)
    {
        SCOPED_TRACE (entry.substr (0, 40));
        settingsFolder().deleteRecursively();
        writeBytes (settingsFile(), "<PROPERTIES><VALUE name=\"scale\" val=\"2\"/>" + entry + "</PROPERTIES>");
        {
            SettingsStore settings;
            EXPECT_EQ (settings.getEditorScale(), 2.0);
            settings.setEditorScale (1.5f);
            settings.setMidiProgramChangeDisabled (true);
        }
        juce::MemoryBlock written;
        ASSERT_TRUE (settingsFile().loadFileAsData (written));
        EXPECT_TRUE (SettingsDocument::isReadable (written));
        EXPECT_EQ (valueInSettingsFile ("scale"), "1.5");
        EXPECT_EQ (valueInSettingsFile ("other") == "kept", keptAsItIs);
        EXPECT_EQ (settingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*.unreadable*"), 0);
        SettingsStore again;
        EXPECT_TRUE (again.isMidiProgramChangeDisabled());
    }
    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("<a b=\"c\"/>")) << text;
}

// Settings and presets kept elsewhere through links, as dotfile managers
// leave them, with permissions of the user's: the links stay, the files they
// lead to get the new contents and keep their permissions. A linked settings
// file that cannot be read is set aside beside the file it leads to.
TEST_F (PresetFixture, LinksStayLinksAndFilesKeepTheirPermissions)
{
    const auto dotfiles = home().getChildFile ("dotfiles");
    dotfiles.deleteRecursively();
    const auto linkedSettings = dotfiles.getChildFile ("KIV-Sorvik.xml");
    writeBytes (linkedSettings, "<PROPERTIES/>");
    settingsFolder().createDirectory();
    std::filesystem::create_symlink ("../../dotfiles/KIV-Sorvik.xml", pathOf (settingsFile()));
    std::filesystem::permissions (pathOf (linkedSettings), std::filesystem::perms (0600));
    const auto defaultPreset = defaultPresetFolder().getChildFile ("Default.psorvikx");
    const auto linkedPreset = dotfiles.getChildFile ("Default.psorvikx");
    {
        KivCore core;
        core.getSettingsStore().setEditorScale (1.25f);
        std::filesystem::create_symlink (pathOf (linkedPreset), pathOf (defaultPreset));
        core.saveDefaultPreset(); // the link led nowhere yet
        std::filesystem::permissions (pathOf (linkedPreset), std::filesystem::perms (0640));
        core.saveDefaultPreset();
    }
    EXPECT_TRUE (std::filesystem::is_symlink (pathOf (settingsFile())));
    EXPECT_EQ (valueInSettingsFile ("scale"), "1.25");
    EXPECT_EQ (std::filesystem::status (pathOf (linkedSettings)).permissions(), std::filesystem::perms (0600));
    EXPECT_TRUE (std::filesystem::is_symlink (pathOf (defaultPreset)));
    EXPECT_NE (DocumentFiles::readDocumentFile (linkedPreset), nullptr);
    EXPECT_EQ (std::filesystem::status (pathOf (linkedPreset)).permissions(), std::filesystem::perms (0640));

    writeBytes (linkedSettings, "<PROPERTIES>");
    {
        SettingsStore settings;
        settings.setEditorScale (1.5f);
    }
    EXPECT_EQ (FileContents::of (pathOf (dotfiles.getChildFile ("KIV-Sorvik.xml.unreadable"))), "<PROPERTIES>");
    EXPECT_TRUE (std::filesystem::is_symlink (pathOf (settingsFile())));
    EXPECT_EQ (valueInSettingsFile ("scale"), "1.5");
    for (const auto& entry : std::filesystem::recursive_directory_iterator (pathOf (home())))
        EXPECT_NE (entry.path().filename().string().rfind (".kiv-", 0), 0u) << entry.path() << " left";
}

TEST_F (PresetFixture, FactoryBankIsExportedOnlyWhenTheFolderIsMissing)
{
    const auto bank = PresetFiles::loadFactoryBank();
    ASSERT_NE (bank, nullptr);
    const int programs = bank->getChildByName ("programs")->getNumChildElements();
    {
        KivCore core;
        EXPECT_EQ (juce::File (core.getPresetDirectory()), defaultPresetFolder());
        EXPECT_TRUE (core.getPresetDirectory().endsWith ("/"));
        EXPECT_EQ (core.findPresetFiles().size(), programs);
    }

    // Each exported file is a version 1 document with one program and the bank's map.
    const auto first = PresetFiles::findPresetFiles (defaultPresetFolder())[0];
    const auto exported = juce::parseXML (first);
    ASSERT_NE (exported, nullptr);
    EXPECT_EQ (exported->getStringAttribute ("version"), "1");
    EXPECT_EQ (exported->getChildElement (0)->getTagName(), "midimap");
    EXPECT_EQ (exported->getChildElement (1)->getTagName(), "programs");
    EXPECT_TRUE (first.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // Deleted presets are not brought back while the folder exists.
    first.deleteFile();
    KivCore second;
    EXPECT_EQ (second.findPresetFiles().size(), programs - 1);
}

TEST_F (PresetFixture, ChosenFolderAndFallbacks)
{
    const auto chosen = home().getChildFile ("My Sounds");
    chosen.createDirectory();
    {
        KivCore core;
        core.setPresetDirectory (chosen.getFullPathName());
        EXPECT_EQ (core.getPresetDirectory(), chosen.getFullPathName() + "/presets/");
        EXPECT_GT (core.findPresetFiles().size(), 0);
        EXPECT_TRUE (
            core.getSettingsStore().getSettingsFile().loadFileAsString().contains (chosen.getFullPathName() + "/"));
    }

    // A chosen folder that is gone, or a relative one, falls back to the settings folder.
    chosen.deleteRecursively();
    KivCore core;
    EXPECT_EQ (juce::File (core.getPresetDirectory()), defaultPresetFolder());
    core.setPresetDirectory ("relative/folder");
    EXPECT_EQ (juce::File (core.getPresetDirectory()), defaultPresetFolder());

    // So does one reached through another user's link in a shared folder with
    // the sticky bit, which the system would not follow where it protects
    // links; nothing is written where it leads. Made where the test can give
    // a link away.
    uid_t other = 0;
    gid_t otherGroup = 0;
    if (geteuid() != 0 || ! ForkedChild::findUnprivilegedUser (other, otherGroup))
        return;
    const auto shared = folderOutsideTheHome ("shared");
    const auto elsewhere = folderOutsideTheHome ("elsewhere");
    ASSERT_TRUE (shared.createDirectory() && elsewhere.createDirectory());
    chmod (shared.getFullPathName().toRawUTF8(), 01777);
    const auto link = shared.getChildFile ("sounds");
    ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (lchown (link.getFullPathName().toRawUTF8(), other, otherGroup), 0);
    core.setPresetDirectory (link.getFullPathName());
    EXPECT_EQ (juce::File (core.getPresetDirectory()), defaultPresetFolder());
    EXPECT_FALSE (elsewhere.getChildFile ("presets").exists());
    shared.deleteRecursively();
    elsewhere.deleteRecursively();
}

TEST_F (PresetFixture, ListingOrderAndLoading)
{
    KivCore core;
    const juce::File folder (core.getPresetDirectory());
    folder.deleteRecursively();
    writePreset (folder.getChildFile ("b.psorvikx"), "B", 0.2f);
    writePreset (folder.getChildFile ("A/z.psorvikx"), "Z", 0.3f);
    writePreset (folder.getChildFile ("a.psorvikx"), "lower a", 0.4f);
    writePreset (folder.getChildFile ("C/D/c.psorvikx"), "C", 0.5f);
    writePreset (folder.getChildFile ("ignored.xml"), "X", 0.9f);
    folder.getChildFile ("folder.psorvikx").createDirectory();
    folder.getChildFile ("C/D/loop").createSymbolicLink (folder, true);
    // Hidden files (temporary files of a write) and names that are not UTF-8,
    // which no path string can carry, are not listed: they would not load.
    writePreset (folder.getChildFile (".b_temp1234.psorvikx"), "Hidden", 0.9f);
    const auto base = pathOf (folder);
    std::ofstream (base / "Bad\xff.psorvikx") << presetText ("Bad", 0.9f);
    std::filesystem::create_directory (base / "Dir\xfe");
    std::ofstream (base / "Dir\xfe" / "Inside.psorvikx") << presetText ("Inside", 0.9f);

    juce::StringArray names;
    for (const auto& f : core.findPresetFiles())
        names.add (f.getRelativePathFrom (folder));
    EXPECT_EQ (names.joinIntoString (","), "A/z.psorvikx,a.psorvikx,b.psorvikx,C/D/c.psorvikx");
    EXPECT_EQ (countUnreadable (core.findPresetFiles()), 0);

    // The sound is named after its file, and its path is the file's.
    core.loadPresetByIndex (0);
    EXPECT_EQ (core.getCurrentProgramName(), "z");
    EXPECT_EQ (core.getParameter (filtercutoff), 0.3f);
    EXPECT_EQ (core.getCurrentProgramPath(), folder.getChildFile ("A/z.psorvikx").getFullPathName());

    core.loadPresetByIndex (4);
    core.loadPresetByIndex (-1);
    EXPECT_EQ (core.getCurrentProgramName(), "z");

    // A preset that is not XML leaves the sound but takes the path.
    const auto broken = folder.getChildFile ("broken.psorvikx");
    broken.replaceWithText ("not a document");
    core.loadPresetFile (broken);
    EXPECT_EQ (core.getParameter (filtercutoff), 0.3f);
    EXPECT_EQ (core.getCurrentProgramPath(), broken.getFullPathName());

    core.saveDefaultPreset();
    EXPECT_TRUE (folder.getChildFile ("Default.psorvikx").existsAsFile());
}

TEST_F (PresetFixture, ExportStaysInsideThePresetFolder)
{
    const auto bank = juce::parseXML ("<kiv curprogram=\"0\" version=\"1\"><programs>"
                                      "<program programname=\"Fine\" category=\"Bass\\Deep\"/>"
                                      "<program programname=\"Escape\" category=\"..\\..\\..\\outside\"/>"
                                      "<program programname=\"../../sneaky\" category=\"Bass\"/>"
                                      "</programs><midimap/></kiv>");
    KivCore core;
    const juce::File folder (core.getPresetDirectory());
    folder.deleteRecursively();
    core.getSettingsStore().exportFactoryPresets (*bank);
    EXPECT_TRUE (folder.getChildFile ("Bass/Deep/Fine.psorvikx").existsAsFile());
    EXPECT_EQ (core.findPresetFiles().size(), 1);
    EXPECT_FALSE (settingsFolder().getChildFile ("outside").exists());
    EXPECT_FALSE (home().getChildFile ("outside").exists());
}

// Entries a user may not read, a folder that can be listed but not entered
// and a preset that links to itself, read as unreadable files; nothing
// throws. Root may enter any folder, so the test gives up root rights.
TEST_F (PresetFixture, UnreadableEntriesReadAsNothing)
{
    uid_t user = 0;
    gid_t group = 0;
    if (! userWhomPermissionsStop (user, group))
        GTEST_SKIP() << "run as root, with no unprivileged user to become";
    const auto folder = folderOutsideTheHome ("kiv-unreadable");
    writePreset (folder.getChildFile ("Good.psorvikx"), "Good", 0.25f);
    writePreset (folder.getChildFile ("Locked/Inside.psorvikx"), "Inside", 0.5f);
    std::filesystem::create_symlink ("Self.psorvikx", pathOf (folder.getChildFile ("Self.psorvikx")));
    for (const auto& entry : { folder, folder.getChildFile ("Good.psorvikx"), folder.getChildFile ("Locked"),
                               folder.getChildFile ("Locked/Inside.psorvikx") })
        ASSERT_EQ (chown (entry.getFullPathName().toRawUTF8(), user, group), 0);
    chmod (folder.getChildFile ("Locked").getFullPathName().toRawUTF8(), 0644);

    ForkedChild reading (
        [&]
        {
            if (! ForkedChild::dropRootRights())
                return 2;
            const auto good = folder.getChildFile ("Good.psorvikx");
            auto listed = PresetFiles::findPresetFiles (folder);
            if (! listed.contains (good) || DocumentFiles::readDocumentFile (good) == nullptr)
                return 3;
            listed.removeFirstMatchingValue (good);
            listed.add (folder.getChildFile ("Self.psorvikx"));
            listed.add (folder.getChildFile ("Locked/Inside.psorvikx"));
            return countUnreadable (listed) == listed.size() ? 0 : 4;
        });
    const auto outcome = reading.wait();

    chmod (folder.getChildFile ("Locked").getFullPathName().toRawUTF8(), 0755);
    folder.deleteRecursively();
    EXPECT_TRUE (outcome.succeeded()) << outcome.describe();
}

// On a full disk (here: a file-size limit in a child process) no write
// replaces a file by less than its whole text, and an export that could not
// finish leaves no preset folder behind, so the next start writes the bank.
TEST_F (PresetFixture, FullDiskLosesNoPreset)
{
    const auto bank = PresetFiles::loadFactoryBank();
    const auto fullDisk = []
    {
        std::signal (SIGXFSZ, SIG_IGN);
        limitFileSize (256);
    };

    ForkedChild exporting (
        [&]
        {
            fullDisk();
            SettingsStore settings;
            settings.exportFactoryPresets (*bank);
            return 0;
        });
    ASSERT_TRUE (exporting.wait().succeeded());
    EXPECT_EQ (countUnreadable (PresetFiles::findPresetFiles (defaultPresetFolder())), 0);

    KivCore core;
    EXPECT_EQ (core.findPresetFiles().size(), numberOfPrograms (*bank));

    core.saveDefaultPreset();
    const auto defaultPreset = defaultPresetFolder().getChildFile ("Default.psorvikx");
    const auto saved = defaultPreset.loadFileAsString();
    const auto another = core.createStateXml ("Another sound");
    ForkedChild saving (
        [&]
        {
            fullDisk();
            core.getSettingsStore().saveDefaultPreset (another);
            return 0;
        });
    ASSERT_TRUE (saving.wait().succeeded());
    EXPECT_EQ (defaultPreset.loadFileAsString(), saved);
    EXPECT_EQ (defaultPresetFolder().getNumberOfChildFiles (juce::File::findFiles, "*Default*"), 1);
}

// A process killed during the first start's export (here by the signal that
// a file-size limit of 0 sends at the first byte of a preset): the next start
// writes the whole bank, and nothing of the killed export is left.
TEST_F (PresetFixture, InterruptedExportIsDoneAgain)
{
    const auto bank = PresetFiles::loadFactoryBank();
    ForkedChild exporting (
        [&]
        {
            const rlimit noCoreFile { 0, 0 };
            setrlimit (RLIMIT_CORE, &noCoreFile);
            limitFileSize (0);
            SettingsStore settings;
            settings.exportFactoryPresets (*bank);
            return 0;
        });
    const auto outcome = exporting.wait();
    ASSERT_EQ (outcome.signal, SIGXFSZ) << outcome.describe();

    KivCore core;
    const auto presets = core.findPresetFiles();
    EXPECT_EQ (presets.size(), numberOfPrograms (*bank));
    EXPECT_EQ (countUnreadable (presets), 0);
    EXPECT_TRUE (exportsBeside (defaultPresetFolder()).isEmpty());
}

// First starts at once, as several hosts or one host's formats side by side
// make them, with a lock that holds nothing back (a lock file that cannot be
// opened): each export stages in a folder of its own, and only a complete
// bank takes the preset folder's place.
TEST_F (PresetFixture, FirstStartsAtOnceLeaveACompleteBank)
{
    const auto bank = PresetFiles::loadFactoryBank();
    for (int round = 0; round < 3; ++round)
    {
        settingsFolder().deleteRecursively();
        settingsFolder().createDirectory();
        putFolderInPlaceOfTheLockFile();

        Gate start;
        std::vector<std::unique_ptr<ForkedChild>> starts;
        for (int i = 0; i < 4; ++i)
            starts.push_back (std::make_unique<ForkedChild> (
                [&]
                {
                    start.waitUntilOpen();
                    SettingsStore settings;
                    settings.exportFactoryPresets (*bank);
                    return 0;
                }));
        start.open();
        for (auto& child : starts)
            ASSERT_TRUE (child->wait().succeeded());

        EXPECT_EQ (countedPresets (defaultPresetFolder()), numberOfPrograms (*bank)) << "round " << round;
        EXPECT_TRUE (exportsBeside (defaultPresetFolder()).isEmpty())
            << exportsBeside (defaultPresetFolder()).joinIntoString (" ");
    }
}

// A preset folder that exists is the user's, whatever it holds: no start and
// no choice of location writes the factory bank into it.
TEST_F (PresetFixture, ExistingPresetFolderIsLeftAsItIs)
{
    const auto bank = PresetFiles::loadFactoryBank();
    const auto* firstProgram = bank->getChildByName ("programs")->getChildElement (0);
    const auto factoryNamed = firstProgram->getStringAttribute ("category").replaceCharacter ('\\', '/') + "/" +
                              firstProgram->getStringAttribute ("programname") + ".psorvikx";
    const auto chosen = home().getChildFile ("Mine");

    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        bool choose; // the folder is chosen as the location, else it is the default one
    };
    const Case cases[] = {
        { "the user's own presets and one named like a factory preset",
          [&]
          {
              for (const auto* own : { "One", "Two", "Three" })
                  writePreset (chosen.getChildFile ("presets").getChildFile (own + juce::String (".psorvikx")), own,
                               0.5f);
              writePreset (chosen.getChildFile ("presets").getChildFile (factoryNamed), "Mine too", 0.5f);
          },
          true },
        { "a copy of a bank with two categories deleted",
          [&]
          {
              {
                  KivCore core;
              }
              ASSERT_TRUE (defaultPresetFolder().copyDirectoryTo (chosen.getChildFile ("presets")));
              const auto categories =
                  chosen.getChildFile ("presets").findChildFiles (juce::File::findDirectories, false);
              ASSERT_GE (categories.size(), 2);
              categories[0].deleteRecursively();
              categories[1].deleteRecursively();
          },
          true },
        { "presets deleted just after the export",
          [&]
          {
              {
                  KivCore core;
              }
              const auto presets = PresetFiles::findPresetFiles (defaultPresetFolder());
              for (int i = 0; i < presets.size(); i += 3)
                  presets[i].deleteFile();
          },
          false },
        { "an empty folder", [&] { ASSERT_TRUE (defaultPresetFolder().createDirectory()); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settingsFolder().deleteRecursively();
        chosen.deleteRecursively();
        c.prepare();
        const auto folder = c.choose ? chosen.getChildFile ("presets") : defaultPresetFolder();
        const auto before = FileContents::ofFolder (pathOf (folder));

        {
            KivCore core;
            if (c.choose)
                core.setPresetDirectory (chosen.getFullPathName());
            EXPECT_EQ (juce::File (core.getPresetDirectory()), folder);
        }
        KivCore again;
        EXPECT_EQ (FileContents::ofFolder (pathOf (folder)), before);
    }
}

// What exports killed before they were done left beside the preset folder
// goes at the next start, whether that start exports the bank or finds it in
// place. A folder that a running export holds stays, and so does everything
// of other names (the bare staging name among them) or other kinds. Where
// the test can give files away, another user's staging folder stays with all
// inside it, and so does another user's folder inside an abandoned one.
TEST_F (PresetFixture, AbandonedExportsAreCleared)
{
    const auto parent = defaultPresetFolder().getParentDirectory();
    const int programs = numberOfPrograms (*PresetFiles::loadFactoryBank());
    uid_t other = 0;
    gid_t group = 0;
    const bool canGiveAway = geteuid() == 0 && ForkedChild::findUnprivilegedUser (other, group);
    const auto giveAway = [&] (const juce::File& folder)
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator (pathOf (folder)))
            ASSERT_EQ (chown (entry.path().c_str(), other, group), 0);
        ASSERT_EQ (chown (pathOf (folder).c_str(), other, group), 0);
        ASSERT_EQ (chmod (pathOf (folder).c_str(), 0777), 0);
    };
    for (const bool bankInPlace : { false, true })
    {
        SCOPED_TRACE (bankInPlace ? "bank in place" : "first start");
        settingsFolder().deleteRecursively();
        if (bankInPlace)
        {
            KivCore first;
        }
        const auto running = parent.getChildFile (".presets.export-5e6f7a8b");
        const auto others = parent.getChildFile (".presets.export-0ddba11");
        const auto withOthersInside = parent.getChildFile (".presets.export-2b3c4d5e");
        for (const auto* name : { ".presets.export-1a2b3c4d", ".presets.export", ".presets.export-5e6f7a8b",
                                  ".presets.exported", ".presets.export-0ddba11", ".presets.export-2b3c4d5e/Theirs" })
            writePreset (parent.getChildFile (name).getChildFile ("Bass/Half.psorvikx"), "Half", 0.5f);
        if (canGiveAway)
        {
            giveAway (others);
            giveAway (withOthersInside.getChildFile ("Theirs"));
        }
        const auto namedLikeOne = parent.getChildFile (".presets.export-0000abcd");
        writeBytes (namedLikeOne, "a file");
        const auto othersBefore = FileContents::ofFolder (pathOf (others));
        const int holder = open (pathOf (running).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ (flock (holder, LOCK_EX), 0);

        {
            KivCore core;
            EXPECT_EQ (core.findPresetFiles().size(), programs);
        }
        close (holder);
        auto left = exportsBeside (defaultPresetFolder());
        left.sort (false);
        juce::StringArray expected { running.getFileName(), ".presets.export", ".presets.exported" };
        if (canGiveAway)
        {
            expected.add (others.getFileName());
            expected.add (withOthersInside.getFileName());
        }
        expected.sort (false);
        EXPECT_EQ (left.joinIntoString (" "), expected.joinIntoString (" "));
        EXPECT_TRUE (namedLikeOne.existsAsFile());
        if (canGiveAway)
        {
            EXPECT_EQ (FileContents::ofFolder (pathOf (others)), othersBefore);
            const std::map<std::string, std::string> theirsLeft { { "Theirs", "folder" },
                                                                  { "Theirs/Bass", "folder" },
                                                                  { "Theirs/Bass/Half.psorvikx",
                                                                    presetText ("Half", 0.5f).toStdString() } };
            EXPECT_EQ (FileContents::ofFolder (pathOf (withOthersInside)), theirsLeft);
        }
        for (const auto& folder : { others, withOthersInside })
            folder.deleteRecursively();
    }
}

// A HOME or XDG_CONFIG_HOME that no path string reaches (relative, or not
// UTF-8), or that the system reaches no folder by (".." after a link that
// leads nowhere, or after a file): nothing is written anywhere, the settings
// live in memory, and no preset folder is made. A relative XDG_CONFIG_HOME
// is ignored, as the convention says. One that goes through a link and "..",
// where the system follows the link first, is where the system takes it:
// nothing is written where the path would lead as text.
TEST_F (PresetFixture, OddHomesWriteNothingOutsideTheConfigurationFolder)
{
    const auto base = pathOf (home().getChildFile ("odd"));
    const auto workFolder = base / "work";
    struct Case
    {
        std::string home;
        std::string configuration;  // XDG_CONFIG_HOME; unset when empty
        std::string settingsFolder; // relative to base; none when empty
    };
    const Case cases[] = {
        { "relative/home", {}, {} },
        { (base / "home\xff").string(), {}, {} },
        { (base / "home").string(), (base / "config\xfe").string(), {} },
        { (base / "home").string(), "relative/config", "home/.config/QuillonSoundWorks" },
        { (base / "link/../home").string(), {}, "elsewhere/home/.config/QuillonSoundWorks" },
        { (base / "home").string(), (base / "link/../config").string(), "elsewhere/config/QuillonSoundWorks" },
        { (base / "dangling/../home").string(), {}, {} },
        { (base / "afile/../home2").string(), {}, {} },
        { (base / "home").string(), (base / "missing/../config").string(), {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.home + " " + c.configuration);
        std::filesystem::remove_all (base);
        std::filesystem::create_directories (workFolder);
        for (const auto& folder : { base / "home\xff", base / "home", base / "config\xfe", base / "elsewhere/sub" })
            std::filesystem::create_directories (folder);
        std::filesystem::create_directory_symlink (base / "elsewhere/sub", base / "link");
        std::filesystem::create_symlink (base / "nowhere", base / "dangling");
        std::ofstream (base / "afile") << "a file";
        const bool named = ! c.settingsFolder.empty();

        ForkedChild starting (
            [&]
            {
                if (chdir (workFolder.c_str()) != 0)
                    return 10;
                setenv ("HOME", c.home.c_str(), 1);
                if (c.configuration.empty())
                    unsetenv ("XDG_CONFIG_HOME");
                else
                    setenv ("XDG_CONFIG_HOME", c.configuration.c_str(), 1);
                KivCore core;
                auto& settings = core.getSettingsStore();
                settings.setEditorScale (2.0f);
                core.saveDefaultPreset();
                if (settings.getEditorScale() != 2.0)
                    return 11;
                if ((settings.getSettingsFile() != juce::File()) != named)
                    return 12;
                if (core.getPresetDirectory().isEmpty() == named)
                    return 13;
                return 0;
            });
        EXPECT_TRUE (starting.wait().succeeded());

        // Only the settings folder, the folders on the way to it and what is in it.
        const auto settings = base / c.settingsFolder;
        std::vector<std::string> stray;
        for (const auto& entry : std::filesystem::recursive_directory_iterator (base))
        {
            const auto relative = entry.path().lexically_relative (base).string();
            const bool prepared = entry.path().parent_path() == base || relative == "elsewhere/sub";
            const bool onTheWay = named && (settings.string() + "/").rfind (entry.path().string() + "/", 0) == 0;
            const bool inside = named && entry.path().string().rfind (settings.string() + "/", 0) == 0;
            if (! (prepared || onTheWay || inside))
                stray.push_back (relative);
        }
        EXPECT_TRUE (stray.empty()) << stray.size() << " written elsewhere, such as " << stray.front();
        if (named)
        {
            EXPECT_TRUE (std::filesystem::exists (settings / "KIV-Sorvik.xml"));
            EXPECT_TRUE (std::filesystem::exists (settings / "KIV-Sorvik/presets/Default.psorvikx"));
        }
    }
    std::filesystem::remove_all (base);
}
