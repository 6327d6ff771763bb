#include "FactoryBankExport.h"

#include "DocumentFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

// An export that has not touched its folder for this long was ended
// before it could finish; writing the whole bank takes a second or so.
constexpr auto abandonedAfter = std::chrono::hours (1);

// Errors that only this file's name causes; any other failure of the disk
// would strike every file after it as well.
bool isRefusedName (const std::error_code& error)
{
    return error == std::errc::filename_too_long || error == std::errc::invalid_argument ||
           error == std::errc::illegal_byte_sequence;
}

juce::String stagingPrefix (const juce::File& presetFolder)
{
    return "." + presetFolder.getFileName() + ".export";
}

// Each program to its category's folder, named after it with the extension.
// A program whose file would land outside its category folder is left out,
// and a name the file system refuses skips its program. False when the disk
// failed.
bool write (const juce::XmlElement& factoryBank, const juce::File& presetFolder, const juce::String& extension)
{
    const auto* programs = factoryBank.getChildByName ("programs");
    if (programs == nullptr)
        return true;
    juce::XmlElement documentTemplate (factoryBank);
    if (auto* list = documentTemplate.getChildByName ("programs"))
        documentTemplate.removeChildElement (list, true);

    for (const auto* program : programs->getChildIterator())
    {
        const auto name = program->getStringAttribute ("programname", "Not Saved");
        const auto category = program->getStringAttribute ("category", "Not Saved");
        const auto folder = DocumentFiles::folderInside (presetFolder, category.replaceCharacter ('\\', '/'));
        const auto file = folder.getChildFile (name + extension);
        if (folder == juce::File() || file.getParentDirectory() != folder)
            continue;

        std::error_code error;
        fs::create_directories (DocumentFiles::pathOf (folder), error);
        if (! error)
        {
            juce::XmlElement document (documentTemplate);
            document.createNewChildElement ("programs")->addChildElement (new juce::XmlElement (*program));
            error = DocumentFiles::writeNewDocument (document, file);
        }
        if (error && ! isRefusedName (error))
            return false;
    }
    return true;
}

void removeAbandonedExports (const juce::File& presetFolder)
{
    const auto prefix = stagingPrefix (presetFolder).toStdString();
    const auto now = fs::file_time_type::clock::now();
    std::error_code error;
    for (fs::directory_iterator it (DocumentFiles::pathOf (presetFolder.getParentDirectory()), error), end;
         ! error && it != end; it.increment (error))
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
    std::error_code error;
    return ! fs::exists (fs::symlink_status (DocumentFiles::pathOf (presetFolder), error));
}

void FactoryBankExport::run (const juce::XmlElement& factoryBank, const juce::File& presetFolder,
                             const juce::String& extension)
{
    if (! mayBeWanted (presetFolder) || ! presetFolder.getParentDirectory().createDirectory())
        return;
    removeAbandonedExports (presetFolder);

    const auto staging = createStagingFolder (presetFolder);
    if (staging == juce::File())
        return;
    // Renaming fails when another export has put its bank in place first.
    if (! write (factoryBank, staging, extension) ||
        std::rename (staging.getFullPathName().toRawUTF8(), presetFolder.getFullPathName().toRawUTF8()) != 0)
    {
        std::error_code error;
        fs::remove_all (DocumentFiles::pathOf (staging), error);
    }
}
