#include "FactoryBankExport.h"

#include "DocumentFiles.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

constexpr const char* completionMark = ".factory-bank-complete";

// An export that has not touched its folder for this long was ended
// before it could finish; writing the whole bank takes a second or so.
constexpr auto abandonedAfter = std::chrono::hours (1);

// An export writes all of its files within seconds: a folder changed later
// than this after the bulk of them was changed by the user.
constexpr auto exportLasts = std::chrono::minutes (5);

struct PlacedProgram
{
    const juce::XmlElement* program;
    juce::File file;
};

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

// Each program of the bank with the file it goes to: its category's folder,
// its name and the extension. A program whose file would land outside its
// category folder is left out.
std::vector<PlacedProgram> place (const juce::XmlElement& factoryBank, const juce::File& presetFolder,
                                  const juce::String& extension)
{
    std::vector<PlacedProgram> placed;
    if (const auto* programs = factoryBank.getChildByName ("programs"))
    {
        for (const auto* program : programs->getChildIterator())
        {
            const auto name = program->getStringAttribute ("programname", "Not Saved");
            const auto category = program->getStringAttribute ("category", "Not Saved");
            const auto folder = DocumentFiles::folderInside (presetFolder, category.replaceCharacter ('\\', '/'));
            const auto file = folder.getChildFile (name + extension);
            if (folder != juce::File() && file.getParentDirectory() == folder)
                placed.push_back ({ program, file });
        }
    }
    return placed;
}

// False when the disk failed; a name the file system refuses skips its
// program. The folder is marked complete once all are written.
bool write (const juce::XmlElement& factoryBank, const std::vector<PlacedProgram>& programs,
            const juce::File& presetFolder, const Writer& writeDocument)
{
    juce::XmlElement documentTemplate (factoryBank);
    if (auto* list = documentTemplate.getChildByName ("programs"))
        documentTemplate.removeChildElement (list, true);

    for (const auto& [program, file] : programs)
    {
        std::error_code error;
        fs::create_directories (pathOf (file.getParentDirectory()), error);
        if (! error)
        {
            juce::XmlElement document (documentTemplate);
            document.createNewChildElement ("programs")->addChildElement (new juce::XmlElement (*program));
            error = writeDocument (document, file);
        }
        if (error && ! isRefusedName (error))
            return false;
    }
    return presetFolder.getChildFile (completionMark).create().wasOk();
}

// Whether the nearest folder on the way up from this one to the preset
// folder that is there has not changed since the time.
bool untouchedSince (juce::File folder, const juce::File& presetFolder, fs::file_time_type time)
{
    for (;;)
    {
        std::error_code error;
        const auto changed = fs::last_write_time (pathOf (folder), error);
        if (! error)
            return changed <= time;
        if (folder == presetFolder || folder == folder.getParentDirectory())
            return false;
        folder = folder.getParentDirectory();
    }
}

// What an earlier export left out of the folder: the programs whose file is
// missing from a folder nobody has changed since that export. A folder
// changed later (a preset deleted or saved there) is the user's, and so is
// a preset folder that holds no file of the bank at all: nothing then.
std::optional<std::vector<PlacedProgram>> leftOutByAnExport (const std::vector<PlacedProgram>& programs,
                                                             const juce::File& presetFolder)
{
    std::vector<fs::file_time_type> written;
    std::vector<PlacedProgram> missing;
    for (const auto& placed : programs)
    {
        std::error_code error;
        const auto time = fs::last_write_time (pathOf (placed.file), error);
        if (error)
            missing.push_back (placed);
        else
            written.push_back (time);
    }
    if (written.empty())
        return std::nullopt;

    // Nearly all of the export's files are as it left them.
    const auto middle = written.begin() + (std::ptrdiff_t) written.size() / 2;
    std::nth_element (written.begin(), middle, written.end());
    const auto exportEnded = *middle + exportLasts;
    missing.erase (
        std::remove_if (missing.begin(), missing.end(),
                        [&] (const PlacedProgram& placed)
                        { return ! untouchedSince (placed.file.getParentDirectory(), presetFolder, exportEnded); }),
        missing.end());
    return missing;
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
        // Decided before anything is written, which changes the folders.
        if (const auto leftOut = leftOutByAnExport (place (factoryBank, presetFolder, extension), presetFolder))
            write (factoryBank, *leftOut, presetFolder, DocumentFiles::writeMissingDocument);
        return;
    }
    if (presetFolder.exists() || ! presetFolder.getParentDirectory().createDirectory())
        return;

    const auto staging = createStagingFolder (presetFolder);
    if (staging == juce::File())
        return;
    // Renaming fails when another export has put its bank in place first.
    if (! write (factoryBank, place (factoryBank, staging, extension), staging, DocumentFiles::writeNewDocument) ||
        std::rename (staging.getFullPathName().toRawUTF8(), presetFolder.getFullPathName().toRawUTF8()) != 0)
    {
        std::error_code error;
        fs::remove_all (pathOf (staging), error);
    }
}
