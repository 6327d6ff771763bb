/*
 * Builds the preset menu's file commands. Each one pairs a FileCommand::Dialog (title, starting
 * file, pattern and browser flags) with a callback that runs on the chosen file. Saves go through
 * saveDocument, which fixes the extension and asks before replacing a different file that already
 * exists. createBank gathers the first program of every preset into a copy of the current state.
 * Every callback holds the processor by reference, so a command must not outlive it.
 */
#include "PresetFileCommands.h"

#include "DocumentFiles.h"
#include "KivCore.h"
#include "SettingsStore.h"

namespace
{
// Save dialogs select files and warn before overwriting the file that was picked.
constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                          juce::FileBrowserComponent::warnAboutOverwriting;
constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
// The folder dialog selects directories only, for moving the preset folder.
constexpr int folderFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;

// Writes the document into the file the user chose, with its extension. The
// dialog asked about replacing the chosen file only, so a file that the
// extension leads to is replaced only when the user agrees. The document is
// made only once the file will be written.
void saveDocument (FileCommand& command, const juce::File& chosen, const juce::String& extension,
                   std::function<juce::XmlElement (const juce::File& target)> document)
{
    // With bankExtension, "Pad" becomes "Pad.Fsorvikx" and "Pad.fsorvikx" becomes "Pad.Fsorvikx".
    // In the second case target equals chosen, because the dialog chose that very file.
    const auto target = PresetFileCommands::withExtension (chosen, extension);
    // target and document are captured by value, so the lambda still holds them if askToReplace
    // runs it after this call returns. command is captured by reference.
    auto write = [&command, target, document = std::move (document)]
    {
        // The document is built only here, when writing. A failed write is reported through the
        // command, not returned.
        if (! DocumentFiles::writeDocument (document (target), target))
            command.tellNotWritten (target);
    };
    // When target equals chosen, the dialog's overwrite warning has already covered it, so only a
    // different existing file needs a question.
    if (target != chosen && target.exists())
        command.askToReplace (target, std::move (write));
    else
        write();
}

// The folder of the file relative to the preset folder; empty for one lying in it.
juce::String categoryOf (const juce::File& file, const juce::File& presetFolder)
{
    const auto folder = file.getParentDirectory();
    // With preset folder P, "P/a" gives an empty category, "P/Bass/a" gives "Bass", and
    // "P/Bass/Sub/a" gives Bass and Sub joined by the platform separator.
    return folder == presetFolder ? juce::String() : folder.getRelativePathFrom (presetFolder);
}
} // namespace

juce::File PresetFileCommands::getPresetDirectoryFile (KivCore& processor)
{
    return juce::File (processor.getPresetDirectory());
}

juce::File PresetFileCommands::withExtension (const juce::File& chosen, const juce::String& extension)
{
    // The extension check ignores letter case. Any other extension, or none, has the given one
    // appended, so "Bank.xml" becomes "Bank.xml" plus the extension.
    if (chosen.hasFileExtension (extension))
        return chosen.withFileExtension (extension);
    return juce::File (chosen.getFullPathName() + extension);
}

std::unique_ptr<FileCommand> PresetFileCommands::chooseAndSavePreset (KivCore& processor)
{
    // In the folder of the preset last loaded while it is there, else in the preset folder.
    auto folder = getPresetDirectoryFile (processor);
    const auto current = processor.getCurrentProgramPath();
    // A relative path, or one whose file no longer exists, falls back to the preset folder.
    if (juce::File::isAbsolutePath (current) && juce::File (current).existsAsFile())
        folder = juce::File (current).getParentDirectory();
    // The dialog starts from the current program's name plus the preset extension, in that folder.
    const juce::File proposed (folder.getFullPathName() + juce::File::getSeparatorString() +
                               processor.getCurrentProgramName() + SettingsStore::presetExtension);

    return std::make_unique<FileCommand> (
        FileCommand::Dialog { "Save preset.", proposed, juce::String ("*") + SettingsStore::presetExtension,
                              saveFlags },
        [&processor] (FileCommand& command, const juce::File& chosen)
        {
            // The saved program is named after the file actually written, without its extension.
            saveDocument (command, chosen, SettingsStore::presetExtension,
                          [&processor] (const juce::File& target)
                          { return processor.createStateXml (target.getFileNameWithoutExtension()); });
        });
}

std::unique_ptr<FileCommand> PresetFileCommands::chooseAndLoadPreset (KivCore& processor)
{
    return std::make_unique<FileCommand> (
        FileCommand::Dialog { "Please choose a valid preset.", getPresetDirectoryFile (processor),
                              juce::String ("*") + SettingsStore::presetExtension, openFlags },
        [&processor] (FileCommand&, const juce::File& chosen) { processor.loadPresetFile (chosen); });
}

std::unique_ptr<FileCommand> PresetFileCommands::choosePresetDirectory (KivCore& processor)
{
    return std::make_unique<FileCommand> (
        FileCommand::Dialog {
            "Please choose a new preset folder.", getPresetDirectoryFile (processor), {}, folderFlags },
        [&processor] (FileCommand&, const juce::File& chosen)
        { processor.setPresetDirectory (chosen.getFullPathName()); });
}

std::unique_ptr<FileCommand> PresetFileCommands::chooseAndSaveBank (KivCore& processor)
{
    return std::make_unique<FileCommand> (FileCommand::Dialog { "Save bank.", getPresetDirectoryFile (processor),
                                                                juce::String ("*") + bankExtension, saveFlags },
                                          [&processor] (FileCommand& command, const juce::File& chosen)
                                          {
                                              // The bank's content does not depend on the target
                                              // file's name.
                                              saveDocument (command, chosen, bankExtension,
                                                            [&processor] (const juce::File&)
                                                            { return createBank (processor); });
                                          });
}

juce::XmlElement PresetFileCommands::createBank (KivCore& processor)
{
    // Starting from the current state keeps everything except the programs. That state is expected
    // to hold a "programs" element, whose children are then cleared.
    auto bank = processor.createStateXml ({});
    auto* programs = bank.getChildByName ("programs");
    programs->deleteAllChildElements();

    const auto presetFolder = getPresetDirectoryFile (processor);
    for (const auto& file : processor.findPresetFiles())
    {
        // Unreadable files, files without "programs" and empty program lists are skipped, so the
        // bank can hold fewer programs than there are files.
        const auto document = DocumentFiles::readDocumentFile (file);
        auto* filePrograms = document != nullptr ? document->getChildByName ("programs") : nullptr;
        auto* program = filePrograms != nullptr ? filePrograms->getFirstChildElement() : nullptr;
        if (program == nullptr)
            continue;
        program->setAttribute ("programname", file.getFileNameWithoutExtension());
        program->setAttribute ("category", categoryOf (file, presetFolder));
        // Removing without deleting moves the element: the bank takes ownership of it, and the
        // file's document can be freed without it.
        filePrograms->removeChildElement (program, false);
        programs->addChildElement (program);
    }
    return bank;
}
