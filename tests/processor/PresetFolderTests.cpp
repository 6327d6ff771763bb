#include "ProcessorHarness.h"

#include <gtest/gtest.h>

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

void writePreset (const juce::File& file, const juce::String& name, float cutoff)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<kiv><programs><program programname=\"" + name + "\" filtercutoff=\"" +
                          juce::String (cutoff) + "\"/></programs></kiv>");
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

    juce::StringArray names;
    for (const auto& f : core.findPresetFiles())
        names.add (f.getRelativePathFrom (folder));
    EXPECT_EQ (names.joinIntoString (","), "A/z.psorvikx,a.psorvikx,b.psorvikx,C/D/c.psorvikx");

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
