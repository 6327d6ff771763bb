#include "FactoryBankExport.h"

#include "DocumentFiles.h"
#include "WholeFileWriter.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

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

// The folders of a path relative to the open staging folder, made inside
// it: never the staging folder itself again, should a clean-up take it.
std::error_code makeFoldersIn (int staging, const fs::path& relative)
{
    fs::path made;
    for (const auto& part : relative)
    {
        made /= part;
        if (::mkdirat (staging, made.c_str(), 0777) != 0 && errno != EEXIST)
            return { errno, std::generic_category() };
    }
    return {};
}

// The files an export wrote, relative to its staging folder, each with the
// file it made: one that has come to the name since is not the export's.
using WrittenFiles = std::map<fs::path, ino_t>;

// Whether the file in the open staging folder is one the export wrote.
bool isWritten (int staging, const WrittenFiles& written, const fs::path& file)
{
    const auto found = written.find (file);
    struct stat status = {};
    return found != written.end() && ::fstatat (staging, file.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG (status.st_mode) && status.st_ino == found->second;
}

// Each program to its category's folder in the open staging folder, named
// after it with the extension; the files written. A
// program whose file would land outside its category folder is left out, and
// a name the file system refuses skips its program. False when the disk
// failed or the staging folder is gone.
bool write (const juce::XmlElement& factoryBank, const juce::File& stagingFolder, int staging,
            const juce::String& extension, WrittenFiles& written)
{
    const auto* programs = factoryBank.getChildByName ("programs");
    if (programs == nullptr)
        return true;
    juce::XmlElement documentTemplate (factoryBank);
    if (auto* list = documentTemplate.getChildByName ("programs"))
        documentTemplate.removeChildElement (list, true);

    const auto base = DocumentFiles::pathOf (stagingFolder);
    for (const auto* program : programs->getChildIterator())
    {
        const auto name = program->getStringAttribute ("programname", "Not Saved");
        const auto category = program->getStringAttribute ("category", "Not Saved");
        const auto folder = DocumentFiles::folderInside (stagingFolder, category.replaceCharacter ('\\', '/'));
        const auto file = folder.getChildFile (name + extension);
        if (folder == juce::File() || file.getParentDirectory() != folder)
            continue;

        const auto relative = DocumentFiles::pathOf (file).lexically_relative (base);
        auto error = makeFoldersIn (staging, DocumentFiles::pathOf (folder).lexically_relative (base));
        if (! error)
        {
            juce::XmlElement document (documentTemplate);
            document.createNewChildElement ("programs")->addChildElement (new juce::XmlElement (*program));
            error = DocumentFiles::writeNewDocument (document, staging, relative);
        }
        struct stat status = {};
        if (! error && ::fstatat (staging, relative.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            error = { errno, std::generic_category() };
        if (! error)
            written[relative] = status.st_ino;
        else if (! isRefusedName (error))
            return false;
    }
    return true;
}

// Whether the staging name still names the folder this export made and
// holds, with every file written still in it: where file locks keep no one
// out, another start's clean-up may have taken some or all of it.
bool isWhole (const fs::path& name, int staging, const WrittenFiles& written)
{
    if (! WholeFileWriter::namesOpened (name, staging))
        return false;
    for (const auto& file : written)
        if (! isWritten (staging, written, file.first))
            return false;
    return true;
}

// The regular files below the open folder, relative to it.
std::vector<fs::path> filesIn (int folder)
{
    // The process's own name for what the handle has open, whatever its name now.
    const fs::path opened = "/proc/self/fd/" + std::to_string (folder);
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it (opened, error), end; ! error && it != end; it.increment (error))
    {
        std::error_code entryError;
        if (! it->is_directory (entryError) || it->is_symlink (entryError))
            files.push_back (it->path().lexically_relative (opened));
    }
    return files;
}

// Moves the placed bank back to its staging name while it holds nothing but
// what the export wrote and the preset folder's name still names it. False
// when it stays where it is, because something else is in it or at the name:
// what came to the staging name instead in the moment goes back too.
bool moveBack (const fs::path& presetPath, const fs::path& stagingPath, int staging, const WrittenFiles& written)
{
    for (const auto& file : filesIn (staging))
        if (! isWritten (staging, written, file))
            return false;
    if (! WholeFileWriter::namesOpened (presetPath, staging) ||
        WholeFileWriter::moveWithoutReplacing (presetPath, stagingPath))
        return false;
    if (WholeFileWriter::namesOpened (stagingPath, staging))
        return true;
    WholeFileWriter::moveWithoutReplacing (stagingPath, presetPath);
    return false;
}

// Removes the files the export wrote from its open folder, then the folders
// they emptied and the folder itself, while its name still names it. False
// when anything else is in it.
bool removeWritten (const fs::path& stagingPath, int staging, const WrittenFiles& written)
{
    std::set<fs::path> folders;
    for (const auto& entry : written)
    {
        const auto& file = entry.first;
        if (isWritten (staging, written, file))
            ::unlinkat (staging, file.c_str(), 0);
        for (auto folder = file.parent_path(); ! folder.empty(); folder = folder.parent_path())
            folders.insert (folder);
    }
    // The deepest first: a folder's path sorts after its parent's.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        ::unlinkat (staging, folder->c_str(), AT_REMOVEDIR);
    return ! WholeFileWriter::namesOpened (stagingPath, staging) || ::rmdir (stagingPath.c_str()) == 0;
}

// The prefix, "-" and the hexadecimal number of one export, as the exports
// name their folders; nothing else is theirs.
bool isStagingName (const juce::String& name, const juce::File& presetFolder)
{
    const auto prefix = stagingPrefix (presetFolder) + "-";
    if (! name.startsWith (prefix))
        return false;
    const auto number = name.substring (prefix.length());
    return number.length() >= 1 && number.length() <= 8 && number.containsOnly ("0123456789abcdef");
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
    if (! mayBeWanted (presetFolder) ||
        WholeFileWriter::createFolders (DocumentFiles::pathOf (presetFolder.getParentDirectory())))
        return;

    juce::File staging;
    const int holder = createStagingFolder (presetFolder, staging);
    if (holder < 0)
        return;
    // Every file is on the disk before the bank takes its place, the bank
    // is whole, and it never takes the place of anything: not another
    // export's bank, not a folder the user made meanwhile, however empty.
    const auto stagingPath = DocumentFiles::pathOf (staging);
    const auto presetPath = DocumentFiles::pathOf (presetFolder);
    WrittenFiles written;
    const bool placed = write (factoryBank, staging, holder, extension, written) && ::syncfs (holder) == 0 &&
                        isWhole (stagingPath, holder, written) &&
                        ! WholeFileWriter::moveWithoutReplacing (stagingPath, presetPath);
    // A clean-up reaches the staging folder by its name alone, so what it
    // took up to the rename shows now; a bank it cut short goes out of the
    // way again, unless it is in use by then.
    if (placed && (isWhole (presetPath, holder, written) || ! moveBack (presetPath, stagingPath, holder, written)))
    {
        ::close (holder);
        return;
    }
    // Only this export's folder: whatever has come to its name since stays.
    if (! placed && WholeFileWriter::namesOpened (stagingPath, holder))
        WholeFileWriter::removeOwn (stagingPath);
    // Of a bank that was in place, only what the export wrote: anything put
    // in it meanwhile goes back with it to the preset folder's name.
    if (placed && ! removeWritten (stagingPath, holder, written))
        WholeFileWriter::moveWithoutReplacing (stagingPath, presetPath);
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
