#include "SettingsStore.h"

#include "DecimalText.h"
#include "DocumentCheck.h"
#include "DocumentFiles.h"
#include "FactoryBankExport.h"
#include "SettingsDocument.h"
#include "UnreadableCopies.h"
#include "WholeFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A path from the environment that a path string carries as it is, and the
// system takes: no longer than it reads a path.
bool isAbsoluteText (const char* path)
{
    return path != nullptr && path[0] == '/' && std::strlen (path) < PATH_MAX &&
           juce::CharPointer_UTF8::isValidString (path, (int) std::strlen (path));
}

// The folder an absolute path reaches as the system follows it: links are
// resolved before "..", which a path string would collapse as text, and only
// where the system follows them when it protects links. The part that does
// not exist yet is appended as it stands. Nothing when the system reaches no
// folder by it: a part it cannot resolve (a file, a folder it may not enter,
// a circle of links, another user's link in a shared folder) or a ".." after
// a part that does not exist yet (a missing folder, or a link to one).
std::optional<std::string> asTheSystemReaches (const char* path)
{
    fs::path existing (path);
    std::vector<fs::path> missing;
    for (;;)
    {
        WholeFileWriter::Target target;
        const auto error = WholeFileWriter::whatStandsAt (existing, target);
        if (! error && target.kind != WholeFileWriter::Kind::nothing)
        {
            auto reached = target.path;
            for (auto part = missing.rbegin(); part != missing.rend(); ++part)
                reached /= *part;
            return reached.string();
        }
        if ((error && error != std::errc::no_such_file_or_directory) || existing == existing.parent_path())
            return std::nullopt;
        const auto part = existing.filename();
        if (part == "..")
            return std::nullopt;
        if (! part.empty())
            missing.push_back (part);
        existing = existing.parent_path();
    }
}

// The folder, or nothing when no path string reaches it.
juce::File folderReachedBy (const char* path)
{
    if (! isAbsoluteText (path))
        return {};
    const auto reached = asTheSystemReaches (path);
    return reached && isAbsoluteText (reached->c_str()) ? juce::File (juce::CharPointer_UTF8 (reached->c_str()))
                                                        : juce::File();
}

// The per-user configuration folder of the XDG base-directory convention, or
// nothing when the environment names one that no path string can reach. A
// relative or empty XDG_CONFIG_HOME is ignored, as the convention says; a
// relative HOME would be resolved against whatever folder the host is in.
juce::File configurationFolder()
{
#if JUCE_LINUX || JUCE_BSD
    const char* xdg = std::getenv ("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return folderReachedBy (xdg);

    const char* home = std::getenv ("HOME");
    if (home == nullptr)
        if (const auto* user = getpwuid (getuid()))
            home = user->pw_dir;
    const auto folder = folderReachedBy (home);
    return folder != juce::File() ? folder.getChildFile (".config") : juce::File();
#else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#endif
}

// Whether two texts of the key mean the same setting, as the store reads
// them: the scale as a number, the program-change setting as true or not.
bool sameSetting (const juce::String& key, const juce::String& one, const juce::String& other)
{
    if (key.equalsIgnoreCase (SettingsStore::scaleKey))
        return DecimalText::read (one) == DecimalText::read (other);
    if (key.equalsIgnoreCase (SettingsStore::midiProgramChangeDisabledKey))
        return one.equalsIgnoreCase ("true") == other.equalsIgnoreCase ("true");
    return one == other;
}

juce::String withTrailingSeparator (const juce::String& path)
{
    return path.endsWithChar (juce::File::getSeparatorChar()) ? path : path + juce::File::getSeparatorString();
}
} // namespace

juce::String appendPresetsFolder (const juce::String& folder)
{
    return folder + "presets" + juce::File::getSeparatorString();
}

SettingsStore::SettingsStore() : SettingsStore (SettingsFileLock::hostWaits) {}

SettingsStore::SettingsStore (SettingsFileLock::Waits lockWaits)
{
    const auto configuration = configurationFolder();
    options.applicationName = applicationName;
    options.commonToAllUsers = false;
    options.filenameSuffix = "xml";
    // An absolute folder name places the file there.
    if (configuration != juce::File())
        options.folderName = configuration.getChildFile (makerFolderName).getFullPathName();
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.ignoreCaseOfKeyNames = true;
    options.osxLibrarySubFolder = "Application Support";
    // The store reads and writes the file itself, so that a link stays a
    // link, the file keeps its permissions, nothing but a regular file is
    // read and nothing is written that could not be read.
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    values = std::make_unique<juce::PropertiesFile> (juce::File(), options);

    if (options.folderName.isNotEmpty())
    {
        fileLock = std::make_unique<SettingsFileLock> (options.getDefaultFile(), lockWaits);
        juce::StringPairArray read;
        auto found = FileRead::never;
        {
            const SettingsFileLock::Holder hold (*fileLock);
            found = readSettingsFile (read);
        }
        if (found == FileRead::usable)
            takeIn (read);
        else
            assumedKeys = ownKeys();
        if (found == FileRead::never)
            fileLock.reset();
    }
    midiProgramChangeDisabled = loadMidiProgramChangeDisabled();
}

SettingsStore::~SettingsStore()
{
    // A change that could not be saved when it was made is tried once more,
    // over what the file holds now.
    if (fileLock != nullptr && changes.size() > 0)
    {
        const SettingsFileLock::Holder hold (*fileLock);
        juce::StringPairArray read;
        if (readSettingsFile (read) == FileRead::usable)
            writeSettingsFile (read);
    }
}

juce::StringArray SettingsStore::ownKeys()
{
    return { midiProgramChangeDisabledKey, presetDirectoryKey, scaleKey };
}

juce::File SettingsStore::getSettingsFile()
{
    return fileLock != nullptr ? options.getDefaultFile() : juce::File();
}

SettingsStore::FileRead SettingsStore::readSettingsFile (juce::StringPairArray& read)
{
    // A file the framework's reader would not take (damaged, cut short, or
    // one that would stall it) is kept as it is under another name before
    // anything is written in its place, and the settings start from their
    // defaults. Of a link, the file it leads to is set aside; the link stays.
    // Anything but a regular file there, and a file that cannot be opened or
    // read, is none of the store's business.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        std::string bytes;
        WholeFileWriter::Target target;
        const auto error = WholeFileWriter::readRegular (DocumentFiles::pathOf (options.getDefaultFile()),
                                                         DocumentCheck::maxBytes, bytes, target);
        if (error == std::errc::no_such_file_or_directory)
            return FileRead::usable;
        if (target.kind == WholeFileWriter::Kind::other || error == std::errc::not_a_directory ||
            error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
            error == std::errc::too_many_symbolic_link_levels)
            return FileRead::never;
        if (error && error != std::errc::file_too_large)
            return FileRead::notNow;
        if (! error && SettingsDocument::read (juce::MemoryBlock (bytes.data(), bytes.size()), read))
            return FileRead::usable;
        // Another user's, where the system protects it: neither moved nor written.
        if (! target.writable)
            return FileRead::never;
        // False when another file has come in its place since: that one is read.
        if (UnreadableCopies::setAside (target, options.getDefaultFile().getFileName().toStdString()))
            return FileRead::usable;
    }
    return FileRead::notNow;
}

bool SettingsStore::writeSettingsFile (const juce::StringPairArray& read)
{
    const auto text = SettingsDocument::write (withChanges (read), ownKeys());
    const auto file = DocumentFiles::pathOf (getSettingsFile());
    WholeFileWriter::Target target;
    if (! text || WholeFileWriter::whatStandsAt (file, target) || WholeFileWriter::createFolders (file.parent_path()))
        return false;
    // A new file in place of one set aside takes its permissions, as it names
    // the user's folders; the store must be able to read and write it, and
    // nothing runs it.
    std::optional<mode_t> permissions;
    if (target.kind == WholeFileWriter::Kind::nothing)
        if (const auto setAside = UnreadableCopies::permissionsOfNewest (target.path.parent_path() / file.filename()))
            permissions = (*setAside & 0666) | S_IRUSR | S_IWUSR;
    return ! WholeFileWriter::replace (file, text->getData(), text->getSize(), permissions);
}

juce::StringPairArray SettingsStore::withChanges (const juce::StringPairArray& read) const
{
    auto laidOver = read;
    for (const auto& key : changes.getAllKeys())
        laidOver.set (key, changes[key]);
    return laidOver;
}

void SettingsStore::takeIn (const juce::StringPairArray& read)
{
    {
        const auto held = withChanges (read);
        const juce::ScopedLock valuesLock (values->getLock());
        values->getAllProperties() = held;
    }
    // A setting assumed at the start is now known.
    if (assumedKeys.contains (midiProgramChangeDisabledKey, true))
        midiProgramChangeDisabled = loadMidiProgramChangeDisabled();
    assumedKeys.clear();
}

void SettingsStore::holdInMemory (const juce::String& key, const juce::String& text)
{
    // Set directly: the properties' change broadcast has no listener.
    const juce::ScopedLock valuesLock (values->getLock());
    values->getAllProperties().set (key, text);
}

bool SettingsStore::holdsAlready (const juce::String& key, const juce::String& text) const
{
    if (changes.containsKey (key))
        return false;
    // A key the file did not hold has its default.
    juce::String unset;
    if (key.equalsIgnoreCase (midiProgramChangeDisabledKey))
        unset = "false";
    else if (key.equalsIgnoreCase (scaleKey))
        unset = juce::var (defaultScale).toString();
    return sameSetting (key, values->getValue (key, unset), text);
}

void SettingsStore::storeValue (const juce::String& key, const juce::var& value)
{
    const auto text = value.toString();
    // What this instance holds already, and no change of its own: a value it
    // read, maybe long ago, or a default it assumed. The editor stores the
    // scale it opens at; that is not the user's change, and what the file
    // holds now stays.
    const bool held = holdsAlready (key, text);
    if (fileLock == nullptr)
    {
        holdInMemory (key, text);
        if (! held)
            assumedKeys.removeString (key, true);
        return;
    }

    const SettingsFileLock::Holder hold (*fileLock);
    juce::StringPairArray read;
    if (readSettingsFile (read) != FileRead::usable)
    {
        // Saved once the file can be read again.
        if (! held)
        {
            changes.set (key, text);
            holdInMemory (key, text);
            assumedKeys.removeString (key, true);
        }
        return;
    }
    // What others saved since is taken in, but never over a change of this
    // instance's that waits to be saved.
    // A default held for a key the file still does not hold is stored, as a
    // first start stores the scale its editor opens at.
    if (! held || ! read.containsKey (key))
    {
        if (read.containsKey (key) && sameSetting (key, read[key], text))
            changes.remove (juce::StringRef (key));
        else
            changes.set (key, text);
    }
    takeIn (read);
    if (changes.size() > 0 && writeSettingsFile (read))
        changes.clear();
}

bool SettingsStore::loadMidiProgramChangeDisabled()
{
    if (! values->containsKey (midiProgramChangeDisabledKey))
        return false;
    return values->getValue (midiProgramChangeDisabledKey).equalsIgnoreCase ("true");
}

void SettingsStore::setMidiProgramChangeDisabled (bool disabled)
{
    midiProgramChangeDisabled = disabled;
    storeValue (midiProgramChangeDisabledKey, disabled ? "true" : "false");
}

void SettingsStore::setEditorScale (float scale)
{
    storeValue (scaleKey, (double) scale);
}

double SettingsStore::getEditorScale()
{
    return values->containsKey (scaleKey) ? DecimalText::read (values->getValue (scaleKey)) : defaultScale;
}

juce::File SettingsStore::besidePluginFolder() const
{
    const auto module = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    return juce::File (appendPresetsFolder (withTrailingSeparator (module.getFullPathName()) + applicationName +
                                            juce::File::getSeparatorString()));
}

juce::String SettingsStore::getPresetDirectory()
{
    const auto separator = juce::File::getSeparatorString();

    const auto besidePlugin = besidePluginFolder();
    if (besidePlugin.isDirectory())
        return withTrailingSeparator (besidePlugin.getFullPathName());

    // Only an absolute path names a folder; anything else is not ours to
    // resolve. A folder reached through a link that the system would not
    // follow, in a shared folder, is none.
    const auto chosen = values->getValue (presetDirectoryKey);
    WholeFileWriter::Target chosenFolder;
    if (juce::File::isAbsolutePath (chosen) &&
        ! WholeFileWriter::whatStandsAt (DocumentFiles::pathOf (juce::File (chosen)), chosenFolder) &&
        S_ISDIR (chosenFolder.mode))
        return appendPresetsFolder (withTrailingSeparator (chosen));

    if (options.folderName.isEmpty())
        return {};
    return appendPresetsFolder (withTrailingSeparator (options.folderName) + applicationName + separator);
}

void SettingsStore::setPresetDirectory (const juce::String& folder, const juce::XmlElement& factoryBank)
{
    storeValue (presetDirectoryKey, withTrailingSeparator (folder));
    exportFactoryPresets (factoryBank);
}

bool SettingsStore::presetFolderKnown() const
{
    return ! assumedKeys.contains (presetDirectoryKey, true);
}

juce::File SettingsStore::factoryPresetFolder()
{
    // The bank might land where the user moved the presets away from.
    if (! presetFolderKnown())
        return {};
    const juce::File folder (getPresetDirectory());
    return folder == besidePluginFolder() ? juce::File() : folder;
}

bool SettingsStore::mayWantFactoryPresets()
{
    const auto folder = factoryPresetFolder();
    return folder != juce::File() && FactoryBankExport::mayBeWanted (folder);
}

void SettingsStore::removeAbandonedExports()
{
    const auto folder = factoryPresetFolder();
    if (folder != juce::File())
        FactoryBankExport::removeAbandonedExports (folder);
}

void SettingsStore::exportFactoryPresets (const juce::XmlElement& factoryBank)
{
    const auto folder = factoryPresetFolder();
    if (folder != juce::File())
        FactoryBankExport::run (factoryBank, folder, presetExtension);
}

void SettingsStore::saveDefaultPreset (const juce::XmlElement& document)
{
    // Not into a folder the user may have moved the presets away from.
    if (! presetFolderKnown())
        return;
    const auto folder = getPresetDirectory();
    if (folder.isNotEmpty())
        DocumentFiles::writeDocument (document, juce::File (folder).getChildFile (defaultPresetFileName));
}
