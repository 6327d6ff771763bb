// The preset bar: its layout and drawing, the preset menu built over a preset
// tree of the test's making, stepping with the arrows and every menu result.
#include "ComponentImage.h"
#include "OnScreen.h"
#include "PresetComponent.h"
#include "PresetFolderFixture.h"
#include "PresetMenu.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

#include <filesystem>

// Tests the editor's preset bar against a preset tree that the fixture writes to disk: the bar's
// geometry and pixels, the popup menu built from the tree, stepping with the arrows, and what each
// menu result does. The PresetTree fixture writes five presets in nested folders, plus an empty
// folder, a text file and a dot-named preset. describe flattens a PopupMenu into one text line per
// item, so whole menus compare as joined strings; commandLines gives the fixed command block,
// which treeLines cuts off by count. buildPresetMenu fills a PresetMenuState that maps preset item
// ids, from 100 upward, to full paths, and handleMenuResult acts on those ids later. Tests that
// need real menu or dialog windows first put the editor on the desktop and then wait for the
// windows with OnScreen::runUntil.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// One line per item: id, text and marks, submenus indented below their entry.
void describe (const juce::PopupMenu& menu, juce::StringArray& lines, const juce::String& indent = {})
{
    // Walks only this menu's own level and recurses into submenus with two more spaces, so a
    // line's leading spaces give its depth; for example "    103 D" is a preset two folders down.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            lines.add (indent + "---");
            continue;
        }
        // Folder heads carry id 0, so "0 Bass" marks a submenu and numbers from 100 mark presets;
        // the marks are appended in a fixed order, ticked before disabled.
        auto line = indent + juce::String (item.itemID) + " " + item.text;
        if (item.isTicked)
            line << " [ticked]";
        if (! item.isEnabled)
            line << " [disabled]";
        lines.add (line);
        if (item.subMenu != nullptr)
            describe (*item.subMenu, lines, indent + "  ");
    }
}

// Starts from no indent and returns the collected lines, so tests can compare or join them
// directly.
juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    describe (menu, lines);
    return lines;
}

// The fixed commands above the preset tree.
juce::StringArray commandLines (bool programChangeDisabled)
{
    // The ids are those the chooser handles, and only item 9's tick follows an argument, the MIDI
    // program change setting. The microtuning entries sit indented under their head, and the block
    // ends with the separator that comes before the preset tree.
    return { "1 Save Preset...",
             "2 Load Preset...",
             "3 Rename Preset...",
             "7 Move Presets Location...",
             "8 Delete MIDI Mapping",
             juce::String ("9 Disable MIDI Prg Change") + (programChangeDisabled ? " [ticked]" : ""),
             "0 Microtuning",
             "  13 Load *.tun file...",
             "  14 Reset tuning",
             "---",
             "5 Show Presets Folder...",
             "15 Restore original plug-in size",
             "---" };
}

// Only the count of command lines is used, and it does not depend on the tick, so passing false
// cuts the right number of lines under either setting.
juce::StringArray treeLines (const juce::PopupMenu& menu)
{
    auto lines = describe (menu);
    lines.removeRange (0, commandLines (false).size());
    return lines;
}

// A tree with nested folders, an empty folder and files the list leaves out.
struct PresetTree : public PresetFolderFixture
{
    // The float is the filter cutoff that the load tests read back; for example C gives 0.3. The
    // empty folder, the text file and the dot-named preset check what the menu and the preset list
    // leave out, which keeps the list at five presets.
    PresetTree()
    {
        writePreset ("A.psorvikx", 0.1f);
        writePreset ("B.psorvikx", 0.2f);
        writePreset ("Bass/C.psorvikx", 0.3f);
        writePreset ("Bass/Deep/D.psorvikx", 0.4f);
        writePreset ("Bass2/E.psorvikx", 0.5f);
        presetFolder().getChildFile ("Empty").createDirectory();
        presetFolder().getChildFile ("notes.txt").replaceWithText ("not a preset");
        writePreset (".hidden.psorvikx");
    }

    // Full path names built this way are what the menu state stores and what the tests compare
    // against.
    juce::File preset (const char* path) { return presetFolder().getChildFile (path); }

    // The bar on the panel of an open editor.
    PresetComponent& bar() { return editor().getPanel().presetBar; }

    // On the desktop, where menus and dialogs open.
    void showEditor()
    {
        // Menus and the modal file dialogs need a desktop peer to open in, so the editor gets one,
        // flagged as temporary.
        editor().addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor().setVisible (true);
    }

    // A press builds the menu and shows it; closing it chooses nothing.
    static void pressAndDismiss (PresetChooser& chooser)
    {
        // x 100 lands inside the 262-pixel chooser field. The menu shows asynchronously, so the
        // loop runs until a menu window exists, and after dismissing runs again until none is
        // left, so the next step starts with no menu open.
        SyntheticMouse (chooser).press ({ 100.0f, 10.0f });
        ASSERT_TRUE (OnScreen::runUntil ([] { return OnScreen::findMenuWindow() != nullptr; }));
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (OnScreen::runUntil ([] { return OnScreen::findMenuWindow() == nullptr; }));
    }
};
} // namespace

TEST_F (PresetTree, BarLayoutAndDrawing)
{
    // Program 0 gets a known name so that the field's text can be checked below.
    core().changeProgramName (0, "Startup");
    auto& presetBar = bar();
    // The chooser spans 19 to 281 while the arrows start at 0 and at 280, so each arrow overlaps
    // the field by one pixel.
    EXPECT_EQ (presetBar.getBounds(), juce::Rectangle<int> (248, 10, 300, 22));
    EXPECT_EQ (presetBar.getPreviousButton().getBounds(), juce::Rectangle<int> (0, 0, 20, 22));
    EXPECT_EQ (presetBar.getNextButton().getBounds(), juce::Rectangle<int> (280, 0, 20, 22));
    EXPECT_EQ (presetBar.getChooser().getBounds(), juce::Rectangle<int> (19, 0, 262, 22));
    EXPECT_TRUE (presetBar.getPreviousButton().pointsLeft);
    EXPECT_FALSE (presetBar.getNextButton().pointsLeft);
    EXPECT_EQ (presetBar.getChooser().getPresetName(), "Startup");

    // The panel's background shows through; outline and name in grey 150.
    const juce::Colour grey (150, 150, 150);
    // The panel rendered with the bar hidden is the reference for the field's inside: a pixel 5 in
    // from the left edge must match it, so the field paints no fill of its own.
    presetBar.setVisible (false);
    const ComponentImage bare (editor().getPanel());
    presetBar.setVisible (true);
    const ComponentImage image (editor().getPanel());
    // The crop adds 10 pixels left and right (238 = 248 - 10, 320 = 300 + 20) and 6 above and
    // below (4 = 10 - 6, 34 = 22 + 12).
    ComponentImage (image.image.getClippedImage ({ 238, 4, 320, 34 })).saveForReview ("preset-bar");
    // The chooser's bounds are relative to the bar, and adding the bar's position gives panel
    // coordinates: (19 + 248, 0 + 10) = (267, 10).
    const auto field = presetBar.getChooser().getBounds() + presetBar.getPosition();
    EXPECT_EQ (image.at (field.getX() + 1, field.getY()), grey) << "top edge";
    EXPECT_EQ (image.at (field.getX() + 5, field.getCentreY()), bare.at (field.getX() + 5, field.getCentreY()));
    // Searches the chooser's own image for pixels that differ from transparent black inside a
    // 2-pixel inset, so the outline is left out and the box found is the drawn name.
    const auto text =
        ComponentImage (presetBar.getChooser()).extentUnlike (juce::Colours::transparentBlack, { 2, 2, 258, 18 });
    ASSERT_FALSE (text.isEmpty());
    // A 262 by 22 field has its centre at (131, 11); the 2-pixel tolerance allows for glyph
    // shapes.
    EXPECT_NEAR (text.getCentreX(), 131, 2) << "the name is centred";
    EXPECT_NEAR (text.getCentreY(), 11, 2);
    EXPECT_GT (text.getWidth(), 40);
}

TEST_F (PresetTree, MenuHoldsTheCommandsAndTheTree)
{
    PresetMenuState state;
    const auto menu = buildPresetMenu (state, core());
    auto expected = commandLines (false);
    // Presets are numbered from 100 depth-first, with the files of a folder before its subfolders,
    // so C and D get 102 and 103 before Bass2's E gets 104. The empty folder stays as a disabled
    // head, and neither notes.txt nor .hidden.psorvikx appears.
    expected.addArray (
        { "100 A", "101 B", "0 Bass", "  102 C", "  0 Deep", "    103 D", "0 Bass2", "  104 E", "0 Empty [disabled]" });
    EXPECT_EQ (describe (menu).joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // folderCount is five because the preset folder itself counts along with Bass, Deep, Bass2 and
    // Empty.
    EXPECT_EQ (state.itemCount, 5);
    EXPECT_EQ (state.folderCount, 5);
    EXPECT_EQ (state.getPathForId (100), preset ("A.psorvikx").getFullPathName());
    EXPECT_EQ (state.getPathForId (103), preset ("Bass/Deep/D.psorvikx").getFullPathName());
    EXPECT_EQ (state.getPathForId (104), preset ("Bass2/E.psorvikx").getFullPathName());
    // 105 is one past the last preset and 3 is a command id; neither maps to a path, so both give
    // an empty string.
    EXPECT_EQ (state.getPathForId (105), "");
    EXPECT_EQ (state.getPathForId (3), "");
}

TEST_F (PresetTree, TicksFollowTheCurrentPresetAndTheSetting)
{
    struct Case
    {
        juce::String currentPath;
        juce::StringArray tree;
    };
    const auto deep = preset ("Bass/Deep/D.psorvikx").getFullPathName();
    // An empty path ticks nothing. A path inside the tree ticks the item and each folder on the
    // way down, so D ticks Bass, Deep and D. A path outside the tree ticks nothing even when its
    // file name matches an item's.
    const Case cases[] = {
        { "",
          { "100 A", "101 B", "0 Bass", "  102 C", "  0 Deep", "    103 D", "0 Bass2", "  104 E",
            "0 Empty [disabled]" } },
        { deep,
          { "100 A", "101 B", "0 Bass [ticked]", "  102 C", "  0 Deep [ticked]", "    103 D [ticked]", "0 Bass2",
            "  104 E", "0 Empty [disabled]" } },
        // "Bass" is not ticked for a preset in "Bass2".
        { preset ("Bass2/E.psorvikx").getFullPathName(),
          { "100 A", "101 B", "0 Bass", "  102 C", "  0 Deep", "    103 D", "0 Bass2 [ticked]", "  104 E [ticked]",
            "0 Empty [disabled]" } },
        // The item's comparison ignores case; the folder's does not.
        { deep.replace ("Deep/D.psorvikx", "DEEP/d.PSORVIKX"),
          { "100 A", "101 B", "0 Bass [ticked]", "  102 C", "  0 Deep", "    103 D [ticked]", "0 Bass2", "  104 E",
            "0 Empty [disabled]" } },
        { "/elsewhere/A.psorvikx",
          { "100 A", "101 B", "0 Bass", "  102 C", "  0 Deep", "    103 D", "0 Bass2", "  104 E",
            "0 Empty [disabled]" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.currentPath);
        core().setCurrentProgramPath (c.currentPath);
        PresetMenuState state;
        EXPECT_EQ (treeLines (buildPresetMenu (state, core())).joinIntoString ("\n"), c.tree.joinIntoString ("\n"));
        // The state keeps the current path exactly as it was set, so the case-changed path comes
        // back unchanged.
        EXPECT_EQ (state.currentPath, c.currentPath);
    }

    // Only item 9 depends on the setting, so each pass keeps just the command block and compares
    // it with the expected tick.
    for (bool disabled : { true, false })
    {
        core().getSettingsStore().setMidiProgramChangeDisabled (disabled);
        PresetMenuState state;
        auto commands = describe (buildPresetMenu (state, core()));
        commands.removeRange (commandLines (disabled).size(), commands.size());
        EXPECT_EQ (commands, commandLines (disabled));
    }
}

TEST_F (PresetTree, MenuWithoutPresetTree)
{
    PresetMenuState state;
    juce::PopupMenu menu;
    // With an empty path nothing is added and no folder is counted.
    addPresetFolderToMenu (state, menu, "");
    EXPECT_EQ (menu.getNumItems(), 0);
    EXPECT_EQ (state.folderCount, 0) << "an empty path is no folder";

    auto& processor = core();
    // With the preset folder deleted, the built menu holds only the command block and no id maps
    // to a path.
    presetFolder().deleteRecursively();
    const auto missing = buildPresetMenu (state, processor);
    EXPECT_EQ (describe (missing), commandLines (false)) << "the menu ends with the second separator";
    EXPECT_TRUE (state.pathsById.empty());
}

TEST_F (PresetTree, LinksBackIntoTheTreeAreNotFollowed)
{
    namespace fs = std::filesystem;
    const auto root = presetFolder().getFullPathName().toStdString();
    // Loop leads from Bass back to the root and Up leads from Deep back to Bass. The expected tree
    // shows each as a disabled empty head whose contents are not listed again, and the ids stay
    // 100 to 104.
    fs::create_directory_symlink (root, root + "/Bass/Loop");
    fs::create_directory_symlink (root + "/Bass", root + "/Bass/Deep/Up");

    PresetMenuState state;
    const auto menu = buildPresetMenu (state, core());
    EXPECT_EQ (
        treeLines (menu).joinIntoString ("\n"),
        juce::StringArray ({ "100 A", "101 B", "0 Bass", "  102 C", "  0 Deep", "    103 D", "    0 Up [disabled]",
                             "  0 Loop [disabled]", "0 Bass2", "  104 E", "0 Empty [disabled]" })
            .joinIntoString ("\n"));
    // The preset list does not count the tree a second time through the links either, so it stays
    // at five.
    EXPECT_EQ (presetList().size(), 5) << "the preset list walks the tree once too";
}

TEST_F (PresetTree, FoldersBeyondTheCapAddNothing)
{
    presetFolder().deleteRecursively();
    // One preset in each of 1005 folders. Names padded to four digits sort in numeric order, so
    // F0999 comes just before F1000.
    constexpr int folders = 1005;
    for (int i = 0; i < folders; ++i)
        writePreset ("F" + juce::String (i).paddedLeft ('0', 4) + "/P" + juce::String (i) + ".psorvikx");

    PresetMenuState state;
    const auto menu = buildPresetMenu (state, core());
    // 1006 counts the preset folder itself; folders past the cap are still counted even though
    // they add no items.
    EXPECT_EQ (state.folderCount, folders + 1);
    // The preset folder takes turn 0, so its first 1000 subfolders fill their submenus.
    EXPECT_EQ (state.itemCount, 1000);
    // Ids start at 100, so the 1000th preset, P999, gets 1099.
    EXPECT_EQ (state.getPathForId (1099), preset ("F0999/P999.psorvikx").getFullPathName());

    const auto lines = treeLines (menu);
    // Each of the first 1000 folders gives two lines, its head and its one preset; the last five
    // give only a disabled head, for 2005 lines in all.
    ASSERT_EQ (lines.size(), 1000 * 2 + 5);
    EXPECT_EQ (lines[1998], "0 F0999");
    EXPECT_EQ (lines[1999], "  1099 P999");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (lines[2000 + i], "0 F" + juce::String (1000 + i) + " [disabled]");
}

TEST_F (PresetTree, ArrowsStepThroughThePresetListWithoutWrapping)
{
    ASSERT_EQ (presetList().size(), 5);
    struct Case
    {
        const char* from; // empty: the start-up sound
        bool next;
        const char* shows;
    };
    // The preset list order is A, B, C, D, E, running through the subfolders. From the start-up
    // sound, next gives A and previous stays put; previous from A stays at A and next from E stays
    // at E, so the ends do not wrap.
    const Case cases[] = {
        { "", true, "A" },
        { "", false, "Startup" },
        { "A.psorvikx", false, "A" },
        { "A.psorvikx", true, "B" },
        { "B.psorvikx", true, "C" },
        { "Bass/C.psorvikx", true, "D" },
        { "Bass/Deep/D.psorvikx", true, "E" },
        { "Bass2/E.psorvikx", true, "E" },
        { "Bass/C.psorvikx", false, "B" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.next ? " next" : " previous"));
        // Each case first goes back to the start-up sound with a fresh name, so the empty-path
        // cases do not inherit the previous case's preset.
        core().setCurrentProgramPath ({});
        core().changeProgramName (0, "Startup");
        if (*c.from != 0)
            core().loadPresetFile (preset (c.from));
        auto& arrow = c.next ? bar().getNextButton() : bar().getPreviousButton();
        // (10, 11) is the middle of a 20 by 22 arrow.
        SyntheticMouse (arrow).click ({ 10.0f, 11.0f });
        EXPECT_EQ (bar().getChooser().getPresetName(), c.shows);
        // Checking both the field and the processor shows that the arrow loads the preset and also
        // refreshes the field.
        EXPECT_EQ (core().getCurrentProgramName(), c.shows);
    }

    // A current path that differs in case still finds its place.
    core().loadPresetFile (preset ("B.psorvikx"));
    // The path is upper-cased after loading, so finding B's place in the list has to compare
    // without regard to case before stepping to C.
    core().setCurrentProgramPath (preset ("B.psorvikx").getFullPathName().toUpperCase());
    loadAdjacentPreset (+1, core());
    EXPECT_EQ (core().getCurrentProgramName(), "C");
}

TEST_F (PresetTree, MenuResultsOfPresetsAndNames)
{
    auto& chooser = bar().getChooser();
    showEditor();
    // The press builds the menu, so the chooser's state now holds ids for the tree; dismissing it
    // delivers no choice.
    pressAndDismiss (chooser);
    EXPECT_EQ (chooser.getMenuState().itemCount, 5) << "the press built the menu";
    EXPECT_EQ (chooser.getPresetName(), "Startup") << "a dismissed menu changes nothing";

    core().changeProgramName (0, "Renamed meanwhile");
    // A dismissed PopupMenu returns 0, and on 0 the field does not reread the name, so the change
    // made meanwhile stays hidden.
    chooser.handleMenuResult (0);
    EXPECT_EQ (chooser.getPresetName(), "Startup") << "no choice, no refresh";
    // Rename and the listed ids below the preset range each make the field read the program name
    // again, so each pass sets a fresh name first.
    for (int id : { (int) renamePresetId, 10, 11, 12, 16, 99 })
    {
        core().changeProgramName (0, "Name " + juce::String (id));
        chooser.handleMenuResult (id);
        EXPECT_EQ (chooser.getPresetName(), "Name " + juce::String (id)) << "the name is read again";
    }

    // 102 is C in the state built by the press; choosing it loads the file, so the name, the path
    // and the cutoff it was written with all follow.
    chooser.handleMenuResult (102);
    EXPECT_EQ (chooser.getPresetName(), "C");
    EXPECT_EQ (core().getCurrentProgramPath(), preset ("Bass/C.psorvikx").getFullPathName());
    EXPECT_FLOAT_EQ (core().getParameter (filtercutoff), 0.3f);

    // 105 is not in the state, so nothing is loaded and the path stays at C.
    chooser.handleMenuResult (105);
    EXPECT_EQ (core().getCurrentProgramPath(), preset ("Bass/C.psorvikx").getFullPathName())
        << "an id the menu did not hold loads nothing";

    // A preset removed after the menu was built: the processor's own handling.
    preset ("A.psorvikx").deleteFile();
    // The id still maps to A's path: the path is set to the deleted file while the field keeps
    // showing C.
    chooser.handleMenuResult (100);
    EXPECT_EQ (core().getCurrentProgramPath(), preset ("A.psorvikx").getFullPathName());
    EXPECT_EQ (chooser.getPresetName(), "C");
}

TEST_F (PresetTree, MenuResultsOfSettingsMappingTuningAndSize)
{
    // The scale is set before the editor is made, so its width is 796 × 1.5 = 1194.
    core().getSettingsStore().setEditorScale (1.5f);
    auto& chooser = bar().getChooser();
    ASSERT_EQ (editor().getWidth(), 1194);

    // Two controllers are mapped and the whole map is checked afterwards, so the delete command
    // must clear every entry and not just these two.
    core().getProgram().setMidiMapEntry (20, filtercutoff);
    core().getProgram().setMidiMapEntry (74, filterresonance);
    chooser.handleMenuResult (deleteMidiMappingId);
    for (int controller = 0; controller < Program::midiMapSize; ++controller)
        ASSERT_EQ (core().getProgram().getMidiMapEntry (controller), 0) << controller;

    // Reads the setting back from the settings file on disk, so each toggle is shown to be written
    // out and not only held in memory.
    const auto settingInFile = []
    {
        juce::PropertiesFile::Options options;
        return juce::PropertiesFile (settingsFolder().getChildFile ("KIV-Sorvik.xml"), options)
            .getValue ("midiprogramchangedisabled");
    };
    // The command flips the setting, so two results in a row bring it back to false.
    chooser.handleMenuResult (disableProgramChangeId);
    EXPECT_TRUE (core().getSettingsStore().isMidiProgramChangeDisabled());
    EXPECT_EQ (settingInFile(), "true");
    chooser.handleMenuResult (disableProgramChangeId);
    EXPECT_FALSE (core().getSettingsStore().isMidiProgramChangeDisabled());
    EXPECT_EQ (settingInFile(), "false");

    // Every note is tuned 1% away from its index (note 60 becomes 60.6), and the reset must put
    // note n back to exactly n.
    std::array<float, EngineParameters::numNotes> stretched {};
    for (size_t n = 0; n < stretched.size(); ++n)
        stretched[n] = (float) n * 1.01f;
    core().setTuningTable (stretched);
    chooser.handleMenuResult (resetTuningId);
    for (int n = 0; n < EngineParameters::numNotes; ++n)
        ASSERT_EQ (core().getEngineParameters().tuningTable[n], (float) n) << n;

    // Restoring the size brings the editor back to 796 by 553, the stored scale to 1.0 and the
    // panel's transform to a factor of 1.
    chooser.handleMenuResult (restoreSizeId);
    EXPECT_EQ (editor().getWidth(), 796);
    EXPECT_EQ (editor().getHeight(), 553);
    EXPECT_EQ (core().getSettingsStore().getEditorScale(), 1.0);
    EXPECT_FLOAT_EQ (editor().getPanel().getTransform().getScaleFactor(), 1.0f);

    // The id is handled even though the menu does not list it: it writes Default.psorvikx into the
    // preset folder.
    chooser.handleMenuResult (saveDefaultPresetId);
    EXPECT_TRUE (presetFolder().getChildFile ("Default.psorvikx").existsAsFile()) << "an id the menu does not offer";
}

TEST_F (PresetTree, MenuResultsOpenTheirDialogs)
{
    auto& chooser = bar().getChooser();
    showEditor();
    // With C loaded, the save dialog starts at C's file; the other dialogs start at the preset
    // folder.
    core().loadPresetFile (preset ("Bass/C.psorvikx"));
    const auto folder = presetFolder();
    using Browser = juce::FileBrowserComponent;
    struct Case
    {
        int id;
        const char* title;
        juce::String pattern;
        juce::File startsAt;
        int flags;
    };
    // Each case gives the dialog one id opens: its title, wildcard, start and browser flags. Both
    // save dialogs warn about overwriting, and the folder move picks directories with no pattern.
    const Case cases[] = {
        { savePresetId, "Save preset.", "*.psorvikx", folder.getChildFile ("Bass/C.psorvikx"),
          Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting },
        { loadPresetId, "Please choose a valid preset.", "*.psorvikx", folder,
          Browser::openMode | Browser::canSelectFiles },
        { saveBankId, "Save bank.", "*.Fsorvikx", folder,
          Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting },
        { movePresetsLocationId, "Please choose a new preset folder.", "", folder,
          Browser::openMode | Browser::canSelectDirectories },
        { loadTuningFileId, "Please choose a tun file.", "*.tun", folder, Browser::openMode | Browser::canSelectFiles },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        // Each result starts a new command. The modal dialog checked below must carry this case's
        // title, so the newest dialog is the one in front.
        chooser.handleMenuResult (c.id);
        auto* command = chooser.getCommand();
        ASSERT_NE (command, nullptr);
        EXPECT_EQ (command->dialog.title, c.title);
        EXPECT_EQ (command->dialog.pattern, c.pattern);
        EXPECT_EQ (command->dialog.startsAt, c.startsAt);
        EXPECT_EQ (command->dialog.flags, c.flags);
        // The command stays open while its dialog is showing.
        EXPECT_FALSE (command->isOver());

        // The framework's own dialog, as a machine without a desktop's file chooser shows it.
        auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), c.title);
    }

    // The dialog returns a file: the command works and the field shows the result.
    chooser.handleMenuResult (savePresetId);
    // Runs the command with the file the dialog would return; "Saved" has no extension, so the
    // file is written as Saved.psorvikx, and the command ends and closes its dialog.
    chooser.getCommand()->run (folder.getChildFile ("Bass/Saved"));
    EXPECT_TRUE (chooser.getCommand()->isOver());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "the dialog is closed";
    EXPECT_TRUE (folder.getChildFile ("Bass/Saved.psorvikx").existsAsFile());
    EXPECT_EQ (chooser.getPresetName(), "Saved");
}

TEST_F (PresetTree, MenuOnScreenAtTheEditorScale)
{
    // At scale 1.5 the menu is at least int (1.5 × 262) = 393 wide, the chooser's width scaled.
    core().getSettingsStore().setEditorScale (1.5f);
    core().loadPresetFile (preset ("Bass/Deep/D.psorvikx"));
    auto& chooser = bar().getChooser();
    showEditor();

    SyntheticMouse (chooser).press ({ 100.0f, 10.0f });
    juce::Component* menu = nullptr;
    ASSERT_TRUE (OnScreen::runUntil ([&] { return (menu = OnScreen::findMenuWindow()) != nullptr; }));
    EXPECT_GE (menu->getWidth(), 393) << "int (1.5 x 262)";
    ComponentImage (*menu).saveForReview ("preset-menu");
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (OnScreen::runUntil ([] { return OnScreen::findMenuWindow() == nullptr; }));
    // Dismissing the menu leaves the loaded preset's name in the field.
    EXPECT_EQ (chooser.getPresetName(), "D");

    // The editor closes while the menu is open: the result finds no chooser.
    SyntheticMouse (chooser).press ({ 100.0f, 10.0f });
    ASSERT_TRUE (OnScreen::runUntil ([] { return OnScreen::findMenuWindow() != nullptr; }));
    // The editor is closed while the menu is still open. Calling presetMenuFinished directly with
    // id 100 and a null chooser must then do nothing.
    closeEditor();
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (OnScreen::runUntil ([] { return OnScreen::findMenuWindow() == nullptr; }));
    presetMenuFinished (100, nullptr);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
