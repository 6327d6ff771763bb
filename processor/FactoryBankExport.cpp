#include "FactoryBankExport.h"

#include "DocumentFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

constexpr const char* completionMark = ".factory-bank-complete";

// An export that has not touched its folder for this long was ended
// before it could finish; writing the whole bank takes a second or so.
constexpr auto abandonedAfter = std::chrono::hours (1);

using Writer = std::function<std::error_code (const juce::XmlElement& document, const juce::File& file)>;

// Errors that only this file's name causes; any other failure of the disk
// would strike every file after it as well.
bool isRefusedName (const std::error_code& error)
{
    return error == std::errc::filename_too_long || error == std::errc::invalid_argument ||
           error == std::errc::illegal_byte_sequence;
}

fs::path pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

juce::String stagingPrefix (const juce::File& presetFolder)
{
    return "." + presetFolder.getFileName() + ".export";
}

// The file each program of the bank goes to, and the document it holds.
using Visit = std::function<bool (const juce::XmlElement& program, const juce::File& file)>;

void forEachProgram (const juce::XmlElement& factoryBank, const juce::File& presetFolder, const juce::String& extension,
                     const Visit& visit)
{
    const auto* programs = factoryBank.getChildByName ("programs");
    if (programs == nullptr)
        return;

    for (const auto* program : programs->getChildIterator())
    {
        const auto name = program->getStringAttribute ("programname", "Not Saved");
        const auto category = program->getStringAttribute ("category", "Not Saved");
        // A program whose file would land outside its category folder is skipped.
        const auto folder = DocumentFiles::folderInside (presetFolder, category.replaceCharacter ('\\', '/'));
        const auto file = folder.getChildFile (name + extension);
        if (folder != juce::File() && file.getParentDirectory() == folder && ! visit (*program, file))
            return;
    }
}

// False when the disk failed; a name the file system refuses skips its program.
bool writePrograms (const juce::XmlElement& factoryBank, const juce::File& presetFolder, const juce::String& extension,
                    const Writer& write)
{
    juce::XmlElement documentTemplate (factoryBank);
    if (auto* programs = documentTemplate.getChildByName ("programs"))
        documentTemplate.removeChildElement (programs, true);

    bool written = true;
    forEachProgram (
        factoryBank, presetFolder, extension,
        [&] (const juce::XmlElement& program, const juce::File& file)
        {
            std::error_code error;
            fs::create_directories (pathOf (file.getParentDirectory()), error);
            if (! error)
            {
                juce::XmlElement document (documentTemplate);
                document.createNewChildElement ("programs")->addChildElement (new juce::XmlElement (program));
                error = write (document, file);
            }
            written = ! error || isRefusedName (error);
            return written;
        });
    return written && presetFolder.getChildFile (completionMark).create().wasOk();
}

// A folder that holds a file of the bank at its place was filled by an
// export; any other is the user's own and stays as it is.
bool wasStartedByAnExport (const juce::XmlElement& factoryBank, const juce::File& presetFolder,
                           const juce::String& extension)
{
    bool found = false;
    forEachProgram (factoryBank, presetFolder, extension,
                    [&found] (const juce::XmlElement&, const juce::File& file)
                    {
                        found = file.existsAsFile();
                        return ! found;
                    });
    return found;
}

void removeAbandonedExports (const juce::File& presetFolder)
{
    const auto prefix = stagingPrefix (presetFolder).toStdString();
    const auto now = fs::file_time_type::clock::now();
    std::error_code error;
    for (fs::directory_iterator it (pathOf (presetFolder.getParentDirectory()), error), end; ! error && it != end;
         it.increment (error))
    {
        std::error_code entryError;
        if (it->path().filename().string().rfind (prefix, 0) == 0 && it->is_directory (entryError) &&
            now - it->last_write_time (entryError) > abandonedAfter && ! entryError)
            fs::remove_all (it->path(), entryError);
    }
}

// A new hidden folder beside the preset folder that no other export uses.
juce::File createStagingFolder (const juce::File& presetFolder)
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto staging = presetFolder.getSiblingFile (stagingPrefix (presetFolder) + "-" +
                                                          juce::String::toHexString (juce::Random().nextInt()));
        if (::mkdir (staging.getFullPathName().toRawUTF8(), 0777) == 0)
            return staging;
        if (errno != EEXIST)
            break;
    }
    return {};
}
} // namespace

bool FactoryBankExport::mayBeWanted (const juce::File& presetFolder)
{
    return ! presetFolder.getChildFile (completionMark).exists();
}

void FactoryBankExport::run (const juce::XmlElement& factoryBank, const juce::File& presetFolder,
                             const juce::String& extension)
{
    if (! mayBeWanted (presetFolder))
        return;
    removeAbandonedExports (presetFolder);

    if (presetFolder.isDirectory())
    {
        if (wasStartedByAnExport (factoryBank, presetFolder, extension))
            writePrograms (factoryBank, presetFolder, extension, DocumentFiles::writeMissingDocument);
        return;
    }
    if (presetFolder.exists() || ! presetFolder.getParentDirectory().createDirectory())
        return;

    const auto staging = createStagingFolder (presetFolder);
    if (staging == juce::File())
        return;
    // Renaming fails when another export has put its bank in place first.
    if (! writePrograms (factoryBank, staging, extension, DocumentFiles::writeNewDocument) ||
        std::rename (staging.getFullPathName().toRawUTF8(), presetFolder.getFullPathName().toRawUTF8()) != 0)
    {
        std::error_code error;
        fs::remove_all (pathOf (staging), error);
    }
}
