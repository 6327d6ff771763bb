#include "FactoryBankExport.h"

#include "DocumentFiles.h"
#include "WholeFileWriter.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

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

// "-" and the hexadecimal number of one export, or nothing, as an earlier
// version named its only staging folder.
bool isStagingName (const juce::String& name, const juce::File& presetFolder)
{
    const auto prefix = stagingPrefix (presetFolder);
    if (! name.startsWith (prefix))
        return false;
    const auto number = name.substring (prefix.length());
    return number.isEmpty() || (number.startsWithChar ('-') && number.length() >= 2 && number.length() <= 9 &&
                                number.substring (1).containsOnly ("0123456789abcdef"));
}

// A new hidden folder beside the preset folder, held by this export until it
// is gone or in place, so that no clean-up takes it meanwhile: the handle
// that holds it, or -1 when none could be made.
int createStagingFolder (const juce::File& presetFolder, juce::File& staging)
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        staging = presetFolder.getSiblingFile (stagingPrefix (presetFolder) + "-" +
                                               juce::String::toHexString (juce::Random().nextInt()));
        const auto path = DocumentFiles::pathOf (staging);
        if (::mkdir (path.c_str(), 0777) != 0)
        {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        const int handle = ::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (handle < 0)
            continue;
        // A clean-up that took it first removes it.
        const auto hold = WholeFileWriter::holdExclusively (handle, path);
        if (hold != std::errc::operation_would_block && hold != std::errc::no_such_file_or_directory)
            return handle;
        ::close (handle);
    }
    return -1;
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

    juce::File staging;
    const int holder = createStagingFolder (presetFolder, staging);
    if (holder < 0)
        return;
    // Every file is on the disk before the bank takes its place, and the
    // bank never takes the place of anything: not another export's bank,
    // not a folder the user made meanwhile, however empty.
    if (! write (factoryBank, staging, extension) || ::syncfs (holder) != 0 ||
        WholeFileWriter::moveWithoutReplacing (DocumentFiles::pathOf (staging), DocumentFiles::pathOf (presetFolder)))
    {
        std::error_code error;
        fs::remove_all (DocumentFiles::pathOf (staging), error);
    }
    ::close (holder);
}

void FactoryBankExport::removeAbandonedExports (const juce::File& presetFolder)
{
    std::error_code error;
    for (fs::directory_iterator it (DocumentFiles::pathOf (presetFolder.getParentDirectory()), error), end;
         ! error && it != end; it.increment (error))
    {
        std::error_code entryError;
        if (isStagingName (juce::String::fromUTF8 (it->path().filename().c_str()), presetFolder) &&
            it->symlink_status (entryError).type() == fs::file_type::directory)
            WholeFileWriter::removeIfAbandoned (it->path());
    }
}
