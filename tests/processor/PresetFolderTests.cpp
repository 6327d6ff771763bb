#include "DocumentFiles.h"
#include "ForkedChild.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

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
// file under a lock between processes, so neither undoes the other's change.
TEST_F (PresetFixture, ProcessesChangingSettingsAtOnceUndoNothing)
{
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
                undone += valueInSettingsFile ("midiprogramchangedisabled") != (i % 2 == 1 ? "true" : "false") ? 1 : 0;
            }
            return std::min (undone, 100);
        });

    EXPECT_EQ (scaling.wait().exitCode, 0) << "changes of the scale undone by the other process";
    EXPECT_EQ (toggling.wait().exitCode, 0) << "changes of the program-change setting undone by the other process";
    EXPECT_EQ (valueInSettingsFile ("scale").getIntValue(), changes);
    EXPECT_EQ (valueInSettingsFile ("midiprogramchangedisabled"), "false");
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
