#include "DocumentFiles.h"
#include "ForkedChild.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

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

// A value of the settings file, as another process would read it.
juce::String valueInSettingsFile (const char* key)
{
    if (const auto xml = juce::parseXML (settingsFolder().getChildFile ("KIV-Sorvik.xml")))
        for (const auto* value : xml->getChildIterator())
            if (value->getStringAttribute ("name").equalsIgnoreCase (key))
                return value->getStringAttribute ("val");
    return {};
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

// Two processes changing settings at once: each reads, changes and saves the
// file under a lock between processes, so neither undoes the other's change;
// also when the lock file cannot be opened (left by a host that ran as
// another user, or a folder in its place).
TEST_F (PresetFixture, ProcessesChangingSettingsAtOnceUndoNothing)
{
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
                SettingsStore settings;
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
                SettingsStore settings;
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

        // Each use of the lock waits a fifth of a second; five seconds used to be waited.
        const auto millisecondsOf = [] (const std::function<void()>& use)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            use();
            return juce::Time::getMillisecondCounterHiRes() - start;
        };
        auto settings = std::make_unique<SettingsStore>();
        EXPECT_LT (millisecondsOf ([&] { settings = std::make_unique<SettingsStore>(); }), 1000.0);
        EXPECT_LT (millisecondsOf ([&] { settings->setEditorScale (2.0f); }), 1000.0);
        EXPECT_LT (millisecondsOf ([&] { settings->setMidiProgramChangeDisabled (true); }), 1000.0);
        settings.reset();
        {
            KivCore core;
            EXPECT_EQ (countedPresets (defaultPresetFolder()), numberOfPrograms (*PresetFiles::loadFactoryBank()));
        }
        EXPECT_EQ (valueInSettingsFile ("scale").getIntValue(), 2);
        EXPECT_EQ (valueInSettingsFile ("midiprogramchangedisabled"), "true");
    }
}

// A process killed while saving leaves its temporary settings file behind;
// the next save removes it, and nothing else.
TEST_F (PresetFixture, OrphanedTemporarySettingsFilesGoWithTheNextSave)
{
    SettingsStore settings;
    settings.setEditorScale (1.5f);
    const auto orphan = settingsFolder().getChildFile ("KIV-Sorvik_temp1a2b3c4d.xml");
    const auto other = settingsFolder().getChildFile ("KIV-Sorvik_notes.txt");
    orphan.replaceWithText ("<PROPERTIES/>");
    other.replaceWithText ("mine");

    settings.setEditorScale (2.0f);
    EXPECT_FALSE (orphan.exists());
    EXPECT_TRUE (other.existsAsFile());
    EXPECT_EQ (valueInSettingsFile ("scale").getDoubleValue(), 2.0);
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
    uid_t user = geteuid();
    gid_t group = getegid();
    if (user == 0 && ! ForkedChild::findUnprivilegedUser (user, group))
        GTEST_SKIP() << "run as root, with no unprivileged user to become";

    // Outside the test's home, which an unprivileged user may not enter.
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kiv-unreadable", {});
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
// writes the whole bank.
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

// A bank that an earlier export left incomplete (killed, or several at once
// in an older version) is completed on a later start, in the folders nobody
// has changed since: a preset the user deleted from a bank exported before
// banks were marked complete stays deleted, and so does one deleted from a
// complete bank. A folder of the user's own is left as it is.
TEST_F (PresetFixture, IncompleteBankIsCompletedOnALaterStart)
{
    const auto bank = PresetFiles::loadFactoryBank();
    const int programs = numberOfPrograms (*bank);
    {
        KivCore core;
    }
    const auto folder = defaultPresetFolder();
    auto presets = PresetFiles::findPresetFiles (folder);
    for (const auto& mark : folder.findChildFiles (juce::File::findFiles, false, ".*"))
        mark.deleteFile();

    // An export of yesterday left out every other preset...
    for (int i = 1; i < presets.size(); i += 2)
        presets[i].deleteFile();
    const auto yesterday = std::filesystem::file_time_type::clock::now() - std::chrono::hours (24);
    std::filesystem::last_write_time (pathOf (folder), yesterday);
    for (const auto& entry : std::filesystem::recursive_directory_iterator (pathOf (folder)))
        std::filesystem::last_write_time (entry.path(), yesterday);

    // ...and today the user deleted one from a category folder.
    const auto deletedByTheUser = presets[0];
    const auto category = deletedByTheUser.getParentDirectory();
    deletedByTheUser.deleteFile();
    int leftOutThere = 0;
    for (const auto& preset : presets)
        leftOutThere += preset.getParentDirectory() == category && ! preset.existsAsFile() ? 1 : 0;
    ASSERT_GT (leftOutThere, 1);

    {
        KivCore core;
        EXPECT_EQ (core.findPresetFiles().size(), programs - leftOutThere);
    }
    EXPECT_FALSE (deletedByTheUser.exists());

    const auto another = PresetFiles::findPresetFiles (folder).getLast();
    another.deleteFile();
    KivCore core;
    EXPECT_EQ (core.findPresetFiles().size(), programs - leftOutThere - 1);

    const auto chosen = home().getChildFile ("Mine");
    writePreset (chosen.getChildFile ("presets/Own.psorvikx"), "Own", 0.5f);
    core.setPresetDirectory (chosen.getFullPathName());
    EXPECT_EQ (core.findPresetFiles().size(), 1);
    EXPECT_EQ (chosen.getChildFile ("presets").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// What exports that were ended before they could finish left beside the
// preset folder goes with the next export, once it has lain there long
// enough; an export that may still be running keeps its folder.
TEST_F (PresetFixture, AbandonedExportsAreCleared)
{
    const auto parent = defaultPresetFolder().getParentDirectory();
    const auto abandoned = parent.getChildFile (".presets.export-1a2b3c4d");
    const auto older = parent.getChildFile (".presets.export");
    const auto running = parent.getChildFile (".presets.export-5e6f7a8b");
    for (const auto& folder : { abandoned, older, running })
        writePreset (folder.getChildFile ("Bass/Half.psorvikx"), "Half", 0.5f);
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours (2);
    for (const auto& folder : { abandoned, older })
        std::filesystem::last_write_time (pathOf (folder), longAgo);

    KivCore core;
    EXPECT_EQ (core.findPresetFiles().size(), numberOfPrograms (*PresetFiles::loadFactoryBank()));
    EXPECT_EQ (exportsBeside (defaultPresetFolder()), juce::StringArray (running.getFileName()));
}

// A HOME or XDG_CONFIG_HOME that no path string reaches (relative, or not
// UTF-8): nothing is written anywhere, the settings live in memory, and no
// preset folder is made. A relative XDG_CONFIG_HOME is ignored, as the
// convention says.
TEST_F (PresetFixture, OddHomesWriteNothingOutsideTheConfigurationFolder)
{
    const auto base = pathOf (home().getChildFile ("odd"));
    const auto workFolder = base / "work";
    struct Case
    {
        std::string home;
        std::string configuration; // XDG_CONFIG_HOME; unset when empty
        bool named;
    };
    const Case cases[] = {
        { "relative/home", {}, false },
        { (base / "home\xff").string(), {}, false },
        { (base / "home").string(), (base / "config\xfe").string(), false },
        { (base / "home").string(), "relative/config", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.home + " " + c.configuration);
        std::filesystem::remove_all (base);
        std::filesystem::create_directories (workFolder);
        for (const auto& folder : { base / "home\xff", base / "home", base / "config\xfe" })
            std::filesystem::create_directory (folder);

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
                if ((settings.getSettingsFile() != juce::File()) != c.named)
                    return 12;
                if (core.getPresetDirectory().isEmpty() == c.named)
                    return 13;
                return 0;
            });
        EXPECT_TRUE (starting.wait().succeeded());

        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::recursive_directory_iterator (base))
            if (entry.path().parent_path() != base)
                written.push_back (entry.path().lexically_relative (base).string());
        if (c.named)
            EXPECT_TRUE (std::filesystem::exists (base / "home/.config/QuillonSoundWorks/KIV-Sorvik.xml"));
        else
            EXPECT_TRUE (written.empty()) << written.front();
    }
    std::filesystem::remove_all (base);
}
