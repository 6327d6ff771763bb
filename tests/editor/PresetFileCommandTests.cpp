// The preset file commands with the file a dialog would return: saving with
// the extension rules, the question before replacing and the message when a
// file cannot be written, loading, the bank file, a new preset folder and
// showing the folder; and the framework's file chooser drawn for review.
#include "ComponentImage.h"
#include "DocumentFiles.h"
#include "OnScreen.h"
#include "PresetFileCommands.h"
#include "PresetFolderFixture.h"
#include "PresetMenu.h"
#include "SystemFolderOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Tests the preset file commands by calling run with the file a dialog would return, so no file
// chooser has to be driven. Commands come from PresetFileCommands factories; each holds a dialog
// description (title, pattern, start, flags) and reports isOver, onFinished and getPrompt. A
// prompt, either a question before replacing a file or a message after a failed write, keeps the
// command open until it is answered. The FileCommands fixture answers prompts through
// exitModalState, lists their buttons and reads the first program of a written document.
// ScopedSearchPath puts a folder first on PATH for the folder-opening test and restores the old
// value when it goes out of scope.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Programs of the folder are found before all others while it exists.
struct ScopedSearchPath
{
    // Copies the current PATH when constructed; the destructor writes that copy back.
    explicit ScopedSearchPath (const juce::File& folder) : previous (std::getenv ("PATH"))
    {
        // The folder is joined in front with the ':' separator, so programs in it are found before
        // others, and the 1 lets setenv overwrite the existing value.
        setenv ("PATH", (folder.getFullPathName() + ":" + previous).toRawUTF8(), 1);
    }
    ~ScopedSearchPath() { setenv ("PATH", previous.toRawUTF8(), 1); }

    const juce::String previous;
};

struct FileCommands : public PresetFolderFixture
{
    // Answers the open question or message as its button would, and waits until it has closed.
    static void answer (FileCommand& command, int result)
    {
        // The SafePointer turns null once the window is deleted, which is how the wait below knows
        // that the prompt has closed.
        juce::Component::SafePointer<juce::AlertWindow> prompt (command.getPrompt());
        ASSERT_NE (prompt, nullptr);
        // In these tests 1 stands for Replace, and 0 for Cancel or for the message's OK.
        prompt->exitModalState (result);
        ASSERT_TRUE (OnScreen::runUntil ([&] { return prompt == nullptr; }));
    }

    static juce::StringArray buttonTexts (juce::AlertWindow& window)
    {
        juce::StringArray texts;
        // Only TextButton children are taken, in child order, so a question gives "Replace",
        // "Cancel" and a message gives "OK".
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                texts.add (button->getButtonText());
        return texts;
    }

    static juce::String programAttribute (const juce::File& file, const char* name)
    {
        // Gives "(unreadable)" when the file does not parse or holds no program, and "(missing)"
        // when the attribute is absent, so a failure shows plainly in the expectation output.
        const auto root = DocumentFiles::readDocumentFile (file);
        const auto* programs = root != nullptr ? root->getChildByName ("programs") : nullptr;
        const auto* program = programs != nullptr ? programs->getFirstChildElement() : nullptr;
        return program != nullptr ? program->getStringAttribute (name, "(missing)") : "(unreadable)";
    }
};
} // namespace

TEST_F (FileCommands, SaveGivesTheFileItsExtensionAndTheSoundItsName)
{
    struct Case
    {
        juce::String chosen;
        juce::String written;
        juce::String name;
    };
    // Names as long as the file system takes (255 bytes with the extension).
    const auto longest = juce::String::repeatedString ("a", 246);
    // A two-byte UTF-8 character repeated 123 times gives the same 246 bytes.
    const auto longestAccented = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 123);
    // A missing extension is added, the right one is kept, one in any other case is rewritten in
    // lower case, and a different extension stays part of the name with .psorvikx appended.
    const Case cases[] = {
        { "Pad", "Pad.psorvikx", "Pad" },
        { longest, longest + ".psorvikx", longest },
        { longestAccented, longestAccented + ".psorvikx", longestAccented },
        { "Lead.psorvikx", "Lead.psorvikx", "Lead" },
        { "Keys.PSORVIKX", "Keys.psorvikx", "Keys" }, // the list finds it again on a case-sensitive disk
        { "Pluck.txt", "Pluck.txt.psorvikx", "Pluck.txt" },
        { "Bell.PsorvikX", "Bell.psorvikx", "Bell" },
    };
    const auto folder = presetFolder().getChildFile ("Mine");
    folder.createDirectory();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen.toStdString());
        auto command = PresetFileCommands::chooseAndSavePreset (core());
        int finished = 0;
        command->onFinished = [&] { ++finished; };
        // No file exists under the written name, so no question is asked: the command writes, ends
        // and calls onFinished exactly once.
        command->run (folder.getChildFile (c.chosen));
        EXPECT_TRUE (command->isOver());
        EXPECT_EQ (finished, 1);
        EXPECT_EQ (command->getPrompt(), nullptr);
        const auto written = folder.getChildFile (c.written);
        EXPECT_TRUE (written.existsAsFile());
        EXPECT_EQ (core().getCurrentProgramName(), c.name);
        EXPECT_EQ (programAttribute (written, "programname"), c.name);
        // The chosen name must not exist as a separate file unless it is itself the written name.
        EXPECT_FALSE (folder.getChildFile (c.chosen).existsAsFile() && c.chosen != c.written);
    }
    // Seven cases write seven different files, so a count of seven shows that nothing else was
    // left in the folder.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 7) << "no temporary file is left";
    EXPECT_EQ (presetList().size(), 7);
}

TEST_F (FileCommands, SaveProposesTheCurrentNameWhereTheLastPresetLies)
{
    core().changeProgramName (0, "Startup");
    // With nothing loaded, the proposed file is the current name inside the preset folder.
    EXPECT_EQ (PresetFileCommands::chooseAndSavePreset (core())->dialog.startsAt,
               presetFolder().getChildFile ("Startup.psorvikx"));

    const auto loaded = writePreset ("Bass/Deep/Sub.psorvikx");
    core().loadPresetFile (loaded);
    // After a load, the proposed file is the loaded file itself.
    EXPECT_EQ (PresetFileCommands::chooseAndSavePreset (core())->dialog.startsAt, loaded);

    // Saved elsewhere: the document keeps the path of the preset loaded before.
    const auto copy = presetFolder().getChildFile ("Sub copy");
    PresetFileCommands::chooseAndSavePreset (core())->run (copy);
    // The copy's document holds the path of the preset loaded before, not its own path, while the
    // sound takes the copy's name.
    EXPECT_EQ (programAttribute (copy.withFileExtension ("psorvikx"), "path"), loaded.getFullPathName());
    EXPECT_EQ (core().getCurrentProgramName(), "Sub copy");

    loaded.deleteFile();
    // Once the loaded file is gone, the proposal falls back to the preset folder with the current
    // name, now "Sub copy".
    EXPECT_EQ (PresetFileCommands::chooseAndSavePreset (core())->dialog.startsAt,
               presetFolder().getChildFile ("Sub copy.psorvikx"))
        << "a preset that is gone: the preset folder";
}

TEST_F (FileCommands, AnAddedExtensionReplacesAnotherFileOnlyWhenTheUserAgrees)
{
    const auto existing = writePreset ("Pad.psorvikx", 0.9f);
    const auto before = existing.loadFileAsString();
    core().changeProgramName (0, "Startup");

    struct Case
    {
        const char* chosen;
        int answer;
    };
    // "Pad" becomes Pad.psorvikx, which already exists, so the command asks before writing; answer
    // 0 keeps the old file and the old name, and answer 1 replaces both.
    for (const Case c : { Case { "Pad", 0 }, Case { "Pad.PSORVIKX", 0 }, Case { "Pad", 1 } })
    {
        SCOPED_TRACE (juce::String (c.chosen) + " answered " + juce::String (c.answer));
        auto command = PresetFileCommands::chooseAndSavePreset (core());
        command->run (presetFolder().getChildFile (c.chosen));
        ASSERT_NE (command->getPrompt(), nullptr) << "the dialog asked about another name";
        EXPECT_TRUE (command->getPrompt()->isCurrentlyModal());
        EXPECT_EQ (buttonTexts (*command->getPrompt()), juce::StringArray ({ "Replace", "Cancel" }));
        EXPECT_FALSE (command->isOver());
        EXPECT_EQ (existing.loadFileAsString(), before) << "nothing written while the question is open";

        answer (*command, c.answer);
        EXPECT_TRUE (command->isOver());
        if (c.answer == 0)
        {
            EXPECT_EQ (existing.loadFileAsString(), before);
            EXPECT_EQ (core().getCurrentProgramName(), "Startup") << "a save not made renames nothing";
        }
        else
        {
            EXPECT_EQ (programAttribute (existing, "programname"), "Pad");
            EXPECT_EQ (core().getCurrentProgramName(), "Pad");
        }
    }

    // The name chosen in the dialog itself was asked about there.
    auto command = PresetFileCommands::chooseAndSavePreset (core());
    // The name is changed after the command was made. Choosing the existing file itself asks
    // nothing, and the sound and the document take the file's name, "Pad".
    core().changeProgramName (0, "Other");
    command->run (existing);
    EXPECT_EQ (command->getPrompt(), nullptr);
    EXPECT_EQ (programAttribute (existing, "programname"), "Pad");
    EXPECT_TRUE (command->isOver());

    // Closing the editor with the question open closes it and writes nothing.
    command = PresetFileCommands::chooseAndSavePreset (core());
    command->run (presetFolder().getChildFile ("Pad"));
    juce::Component::SafePointer<juce::AlertWindow> question (command->getPrompt());
    ASSERT_NE (question, nullptr);
    // Resetting the command deletes its open question, so the SafePointer becomes null; the 20 ms
    // dispatch loop lets any pending callback run, and the file keeps its earlier contents.
    command.reset();
    EXPECT_EQ (question, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (programAttribute (existing, "programname"), "Pad");
}

TEST_F (FileCommands, AFailedWriteTellsTheUserAndKeepsTheOldFile)
{
    // A folder where the preset file would go: the rename over it fails.
    presetFolder().getChildFile ("Pad.psorvikx").createDirectory();
    presetFolder().getChildFile ("Pad.psorvikx/inside").replaceWithText ("kept");

    auto command = PresetFileCommands::chooseAndSavePreset (core());
    command->run (presetFolder().getChildFile ("Pad"));
    // Answering Replace goes on to the write, which fails; the prompt is then a message with only
    // an OK button.
    answer (*command, 1);
    ASSERT_NE (command->getPrompt(), nullptr) << "the user is told";
    EXPECT_EQ (buttonTexts (*command->getPrompt()), juce::StringArray ({ "OK" })) << "a message, no question";
    EXPECT_TRUE (command->isOver());
    EXPECT_EQ (presetFolder().getChildFile ("Pad.psorvikx/inside").loadFileAsString(), "kept");
    // No file is left in the preset folder, only the directory in the way.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 0)
        << "no temporary file is left";
    // Closes the message.
    answer (*command, 0);

    // A folder that is not there.
    command = PresetFileCommands::chooseAndSavePreset (core());
    // With no file at the target there is no question, only the failure message, yet the name is
    // still set.
    command->run (presetFolder().getChildFile ("Missing/Pad"));
    ASSERT_NE (command->getPrompt(), nullptr);
    EXPECT_EQ (core().getCurrentProgramName(), "Pad") << "the sound carries the new name all the same";
}

TEST_F (FileCommands, QuestionsAndMessagesFitInsideTheEditor)
{
    // The longest name a preset file can have: 255 bytes with its extension.
    const auto name = juce::String::repeatedString ("Long", 61) + "Na";
    ASSERT_EQ (name.getNumBytesAsUTF8(), 246u);
    ASSERT_TRUE (presetFolder().getChildFile (name + ".psorvikx").create());

    // The smallest scale is the one the editor's least size allows.
    for (const float scale : { 1.0f, 0.5f })
    {
        // The editor is closed first so that the editor made next takes the new scale.
        closeEditor();
        core().getSettingsStore().setEditorScale (scale);
        auto& shown = editor();
        shown.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        // Placed away from the screen corner, so the prompt's screen bounds can be checked inside
        // the editor's.
        shown.setTopLeftPosition (300, 200);
        shown.setVisible (true);

        // The question before replacing the file the extension leads to, and
        // the message that a file could not be written.
        for (const auto& chosen :
             { presetFolder().getChildFile (name), presetFolder().getChildFile ("Missing/" + name) })
        {
            SCOPED_TRACE ("scale " + juce::String (scale) + ", " + chosen.getParentDirectory().getFileName());
            // Chosen from the preset menu, as the user does.
            auto& chooser = shown.getPanel().presetBar.getChooser();
            chooser.handleMenuResult (savePresetId);
            auto& command = *chooser.getCommand();
            command.run (chosen);
            auto* prompt = command.getPrompt();
            ASSERT_NE (prompt, nullptr);
            // The file in the preset folder exists, which gives a question with two buttons; the
            // missing folder gives a one-button message.
            EXPECT_EQ (buttonTexts (*prompt).size(), chosen.getParentDirectory() == presetFolder() ? 2 : 1)
                << "a question about the file there, a message about the file not written";
            EXPECT_TRUE (shown.getScreenBounds().contains (prompt->getScreenBounds()))
                << prompt->getScreenBounds().toString() << " over " << shown.getScreenBounds().toString();

            // Every line of the text inside the box: nothing drawn in its right margin.
            const ComponentImage image (*prompt);
            const auto background = prompt->findColour (juce::AlertWindow::backgroundColourId);
            // An 8-pixel strip 10 pixels in from the right edge, stopping 50 pixels above the
            // bottom, must be plain background, so the long name has wrapped inside the box.
            EXPECT_FALSE (image.differsFrom (background, { prompt->getWidth() - 10, 2, 8, prompt->getHeight() - 50 }));
            juce::String text;
            for (auto* child : prompt->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    text = label->getText();
            // The label wraps the name across lines, so newlines are removed before looking for
            // the full file name.
            EXPECT_TRUE (text.removeCharacters ("\n").contains (name + ".psorvikx")) << "the file is named";
            image.saveForReview ("long-name-" + juce::String (scale) + "-" + chosen.getParentDirectory().getFileName());
            answer (command, 0);
        }
    }
}

TEST_F (FileCommands, LoadPreset)
{
    const auto file = writePreset ("Strings/Warm.psorvikx", 0.25f);
    auto command = PresetFileCommands::chooseAndLoadPreset (core());
    // The name comes from the file name, the path is its full path and the cutoff is the value the
    // preset was written with.
    command->run (file);
    EXPECT_TRUE (command->isOver());
    EXPECT_EQ (core().getCurrentProgramName(), "Warm");
    EXPECT_EQ (core().getCurrentProgramPath(), file.getFullPathName());
    EXPECT_FLOAT_EQ (core().getParameter (filtercutoff), 0.25f);
}

TEST_F (FileCommands, BankGathersEveryPresetAndReadsBackAsAPreset)
{
    writePreset ("Bass/A.psorvikx", 0.1f);
    writePreset ("Lead/B.psorvikx", 0.2f);
    writePreset ("Factory/Bass2/F.psorvikx", 0.3f);
    writePreset ("Root.psorvikx", 0.4f);
    // The broken and empty files add no program, and Tuned holds two programs of which only the
    // first is taken.
    presetFolder().getChildFile ("Broken.psorvikx").replaceWithText ("not xml");
    presetFolder().getChildFile ("Empty.psorvikx").replaceWithText ("<kiv><programs/></kiv>");
    presetFolder()
        .getChildFile ("Lead/Tuned.psorvikx")
        .replaceWithText (
            "<kiv><programs><program category=\"Old\" programname=\"x\" filtercutoff=\"0.6\"><tuningtable>"
            "<entry tuning=\"3\"/></tuningtable></program><program programname=\"second\"/></programs></kiv>");
    core().getProgram().setMidiMapEntry (74, filterresonance);
    core().changeProgramName (0, "Current");

    const auto bank = PresetFileCommands::createBank (core());
    EXPECT_EQ (bank.getTagName(), "kiv");
    EXPECT_EQ (bank.getStringAttribute ("curprogram"), "0");
    const auto* programs = bank.getChildByName ("programs");
    ASSERT_NE (programs, nullptr);

    // In the order of the preset list, each named after its file and placed in its folder.
    const juce::StringArray expected { "A in Bass", "F in Factory/Bass2", "B in Lead", "Tuned in Lead", "Root in " };
    juce::StringArray found;
    for (const auto* program : programs->getChildIterator())
        found.add (program->getStringAttribute ("programname") + " in " + program->getStringAttribute ("category"));
    EXPECT_EQ (found, expected);
    // Index 3 is Tuned. Its category already existed as "Old", so it is overwritten in first
    // place, while its cutoff and tuning table are kept.
    const auto* tuned = programs->getChildElement (3);
    EXPECT_EQ (tuned->getAttributeName (0), "category") << "a present attribute keeps its place";
    EXPECT_EQ (tuned->getStringAttribute ("filtercutoff"), "0.6");
    EXPECT_NE (tuned->getChildByName ("tuningtable"), nullptr);
    // The bank's map holds the single entry set above, controller 74.
    EXPECT_EQ (bank.getChildByName ("midimap")->getNumChildElements(), 1) << "the current controller map";
    EXPECT_EQ (core().getCurrentProgramName(), "Current") << "the sound is left alone";

    // Written through the command, with its extension, and read back by the preset loader.
    auto command = PresetFileCommands::chooseAndSaveBank (core());
    // Written next to the preset folder rather than inside it, so the bank does not join the
    // preset list; the command adds .Fsorvikx.
    command->run (presetFolder().getParentDirectory().getChildFile ("MyBank"));
    const auto file = presetFolder().getParentDirectory().getChildFile ("MyBank.Fsorvikx");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Loading the bank takes its first program, A at 0.1, and names the sound after the file.
    core().loadPresetFile (file);
    EXPECT_EQ (core().getCurrentProgramName(), "MyBank");
    EXPECT_FLOAT_EQ (core().getParameter (filtercutoff), 0.1f) << "the first program";

    // An extension that differs only in case is replaced with the given spelling.
    EXPECT_EQ (PresetFileCommands::withExtension (juce::File ("/b/x.fsorvikx"), ".Fsorvikx"),
               juce::File ("/b/x.Fsorvikx"));

    presetFolder().deleteRecursively();
    EXPECT_EQ (PresetFileCommands::createBank (core()).getChildByName ("programs")->getNumChildElements(), 0)
        << "no preset folder, no programs";
}

TEST_F (FileCommands, NewPresetFolderIsFilledAndListedInTheMenu)
{
    const auto chosen = settingsFolder().getParentDirectory().getChildFile ("My Sounds");
    chosen.createDirectory();
    auto command = PresetFileCommands::choosePresetDirectory (core());
    command->run (chosen);
    // The preset directory becomes the chosen folder with "/presets/" appended.
    EXPECT_EQ (core().getPresetDirectory(), chosen.getFullPathName() + "/presets/");
    EXPECT_GT (presetList().size(), 300) << "the factory presets were written out";

    PresetMenuState state;
    buildPresetMenu (state, core());
    // Every listed preset gets a menu item, with ids from 100 that point into the new folder.
    EXPECT_EQ (state.itemCount, presetList().size());
    EXPECT_TRUE (state.getPathForId (100).startsWith (chosen.getFullPathName() + "/presets/"));
    // The chosen folder lies outside the settings folder, so the test removes it itself.
    chosen.deleteRecursively();
}

TEST_F (FileCommands, ShowsThePresetFolderWithoutAShell)
{
    // A stand-in for xdg-open that writes down what it was given.
    const auto bin = settingsFolder().getChildFile ("bin");
    bin.createDirectory();
    const auto log = settingsFolder().getChildFile ("opened.txt");
    const auto opener = bin.getChildFile (SystemFolderOpener::program);
    // The script writes the argument count and then each argument on its own line to a .part file
    // and renames it, so the log appears only once it is complete.
    opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + log.getFullPathName() + ".part\"\nmv \"" +
                                log.getFullPathName() + ".part\" \"" + log.getFullPathName() + "\"\n",
                            false, false, "\n");
    opener.setExecutePermission (true);
    const ScopedSearchPath searchPath (bin);

    // A folder whose name a shell would run.
    const auto chosen = settingsFolder().getChildFile ("a b;touch pwned;$(touch pwned2)'\"");
    chosen.getChildFile ("presets").createDirectory();
    core().setPresetDirectory (chosen.getFullPathName());
    const auto folder = PresetFileCommands::getPresetDirectoryFile (core());
    ASSERT_EQ (folder, chosen.getChildFile ("presets"));

    SystemFolderOpener folderOpener;
    // The log must show one argument equal to the folder's path, so the name with spaces, quotes
    // and shell syntax reached the program unchanged as a single argument.
    EXPECT_TRUE (folderOpener.open (folder));
    ASSERT_TRUE (OnScreen::runUntil ([&] { return log.existsAsFile(); }));
    EXPECT_EQ (log.loadFileAsString(), "1\n" + folder.getFullPathName() + "\n");
    // The count of running processes falls to 0 only once the child has exited and been collected.
    ASSERT_TRUE (OnScreen::runUntil ([&] { return folderOpener.getNumRunning() == 0; })) << "the process is collected";
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
    // Neither touch command in the folder name ran, so no file by those names appears in the
    // working directory.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned2").exists());

    log.deleteFile();
    // A folder that does not exist makes open return false and starts no process.
    EXPECT_FALSE (folderOpener.open (settingsFolder().getChildFile ("gone")));
    EXPECT_EQ (folderOpener.getNumRunning(), 0);
}

TEST_F (FileCommands, FrameworkFileChooserForReview)
{
    writePreset ("Bass/A.psorvikx");
    writePreset ("Pad.psorvikx");
    writePreset ("Strings.psorvikx");
    const auto command = PresetFileCommands::chooseAndSavePreset (core());
    const auto& dialog = command->dialog;

    // The "*" directory pattern lists every folder, and "Presets" is the filter's description.
    juce::WildcardFileFilter filter (dialog.pattern, "*", "Presets");
    juce::FileBrowserComponent browser (dialog.flags, dialog.startsAt, &filter, nullptr);
    juce::FileChooserDialogBox box (dialog.title, {}, browser, true,
                                    browser.findColour (juce::AlertWindow::backgroundColourId));
    box.setSize (600, 420);
    // The folder is listed on a thread of the framework's.
    ASSERT_TRUE (OnScreen::runUntil (
        [&]
        {
            for (auto* child : browser.getChildren())
                if (auto* list = dynamic_cast<juce::ListBox*> (child); list != nullptr && list->getModel() != nullptr)
                    return list->getModel()->getNumRows() >= 3;
            return false;
        }));
    const ComponentImage image (box);
    image.saveForReview ("file-chooser-save-preset");
    EXPECT_EQ (box.getName(), "Save preset.");
    // The proposed file from the dialog's start is the browser's selected file.
    EXPECT_EQ (browser.getSelectedFile (0).getFileName(), "Startup.psorvikx");
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
