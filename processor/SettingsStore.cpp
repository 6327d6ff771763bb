#include "SettingsStore.h"

#include "DecimalText.h"
#include "DocumentFiles.h"
#include "FactoryBankExport.h"
#include "SettingsDocument.h"
#include "UnreadableCopies.h"
#include "WholeFileWriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A path from the environment that a path string carries as it is.
bool isAbsoluteText (const char* path)
{
    return path != nullptr && path[0] == '/' && juce::CharPointer_UTF8::isValidString (path, (int) std::strlen (path));
}

// The folder an absolute path reaches as the system follows it: links are
// resolved before "..", which a path string would collapse as text. The part
// that does not exist yet is appended as it stands. Nothing when the system
// reaches no folder by it: a part it cannot resolve (a file, a folder it may
// not enter, a circle of links) or a ".." after a part that does not exist
// yet (a missing folder, or a link to one).
std::optional<std::string> asTheSystemReaches (const char* path)
{
    fs::path existing (path);
    std::vector<fs::path> missing;
    for (;;)
    {
        if (char* real = ::realpath (existing.c_str(), nullptr))
        {
            fs::path reached (real);
            std::free (real);
            for (auto part = missing.rbegin(); part != missing.rend(); ++part)
                reached /= *part;
            return reached.string();
        }
        if (errno != ENOENT || existing == existing.parent_path())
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

juce::String withTrailingSeparator (const juce::String& path)
{
    return path.endsWithChar (juce::File::getSeparatorChar()) ? path : path + juce::File::getSeparatorString();
}
} // namespace

juce::String appendPresetsFolder (const juce::String& folder)
{
    return folder + "presets" + juce::File::getSeparatorString();
}

SettingsStore::SettingsStore()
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
    // The store writes the file itself, so that a link stays a link, the file
    // keeps its permissions and nothing is written that could not be read.
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;

    if (options.folderName.isNotEmpty())
    {
        properties.setStorageParameters (options);
        fileLock = std::make_unique<SettingsFileLock> (options.getDefaultFile());
        bool usable = false;
        {
            const SettingsFileLock::Holder hold (*fileLock);
            usable = settingsFileUsable();
            if (usable)
                userSettings();
        }
        if (! usable)
            fileLock.reset();
    }
    if (fileLock == nullptr)
    {
        inMemory = std::make_unique<juce::PropertiesFile> (juce::File(), options);
    }
    midiProgramChangeDisabled = loadMidiProgramChangeDisabled();
}

SettingsStore::~SettingsStore()
{
    // A change that could not be saved when it was made is tried once more.
    if (fileLock != nullptr && unsavedChanges)
    {
        const SettingsFileLock::Holder hold (*fileLock);
        if (settingsFileUsable())
            writeSettingsFile();
    }
}

juce::PropertiesFile& SettingsStore::userSettings()
{
    return inMemory != nullptr ? *inMemory : *properties.getUserSettings();
}

juce::File SettingsStore::getSettingsFile()
{
    return userSettings().getFile();
}

bool SettingsStore::settingsFileUsable()
{
    // A file the framework's reader would not take (damaged, cut short, or
    // one that would stall it) is kept as it is under another name before
    // anything is written in its place, and the settings start from their
    // defaults. Of a link, the file it leads to is set aside; the link stays.
    // Anything but a regular file there is none of the store's business.
    WholeFileWriter::Target target;
    if (WholeFileWriter::whatStandsAt (DocumentFiles::pathOf (options.getDefaultFile()), target) ||
        target.kind == WholeFileWriter::Kind::other)
        return false;
    if (target.kind == WholeFileWriter::Kind::nothing)
        return true;

    juce::MemoryBlock data;
    if (DocumentFiles::readBounded (options.getDefaultFile(), data) && SettingsDocument::isReadable (data))
        return true;
    // The new file takes the permissions of the one it replaces: it names the user's folders.
    permissionsOfNewFile = target.mode & 0777;
    return UnreadableCopies::setAside (target.path);
}

bool SettingsStore::writeSettingsFile()
{
    auto& settings = userSettings();
    const juce::ScopedLock valuesLock (settings.getLock());
    const auto text = SettingsDocument::write (settings.getAllProperties(),
                                               { midiProgramChangeDisabledKey, presetDirectoryKey, scaleKey });
    const auto file = getSettingsFile();
    return text && file.getParentDirectory().createDirectory() &&
           ! WholeFileWriter::replace (DocumentFiles::pathOf (file), text->getData(), text->getSize(),
                                       permissionsOfNewFile);
}

void SettingsStore::storeValue (const juce::String& key, const juce::var& value)
{
    auto& settings = userSettings();
    if (fileLock == nullptr)
    {
        settings.setValue (key, value);
        return;
    }

    const SettingsFileLock::Holder hold (*fileLock);
    // A damaged file that cannot be set aside, or anything but a regular
    // file, is neither read nor replaced.
    const bool usable = settingsFileUsable();
    if (usable)
        settings.reload();
    settings.setValue (key, value);
    unsavedChanges = ! (usable && writeSettingsFile());
    if (! unsavedChanges)
        removeAbandonedTemporaryFiles();
}

void SettingsStore::removeAbandonedTemporaryFiles()
{
    // Where the file is written: of a link, the folder of the file it leads to.
    WholeFileWriter::Target target;
    if (! WholeFileWriter::whatStandsAt (DocumentFiles::pathOf (getSettingsFile()), target))
        WholeFileWriter::removeAbandonedTemporaryFiles (target.path.parent_path());
}

bool SettingsStore::loadMidiProgramChangeDisabled()
{
    auto& settings = userSettings();
    if (! settings.containsKey (midiProgramChangeDisabledKey))
        return false;
    return settings.getValue (midiProgramChangeDisabledKey).equalsIgnoreCase ("true");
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
    auto& settings = userSettings();
    return settings.containsKey (scaleKey) ? DecimalText::read (settings.getValue (scaleKey)) : 1.0;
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

    // Only an absolute path names a folder; anything else is not ours to resolve.
    const auto chosen = userSettings().getValue (presetDirectoryKey);
    if (juce::File::isAbsolutePath (chosen) && juce::File (chosen).isDirectory())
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

juce::File SettingsStore::factoryPresetFolder()
{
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
    const auto folder = getPresetDirectory();
    if (folder.isNotEmpty())
        DocumentFiles::writeDocument (document, juce::File (folder).getChildFile (defaultPresetFileName));
}
