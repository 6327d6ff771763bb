#include "SettingsStore.h"

#include "DecimalText.h"
#include "DocumentCheck.h"
#include "DocumentFiles.h"
#include "FactoryBankExport.h"

#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <unistd.h>

namespace
{
// A path from the environment that a path string carries as it is.
bool isAbsoluteText (const char* path)
{
    return path != nullptr && path[0] == '/' && juce::CharPointer_UTF8::isValidString (path, (int) std::strlen (path));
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
        return isAbsoluteText (xdg) ? juce::File (juce::CharPointer_UTF8 (xdg)) : juce::File();

    const char* home = std::getenv ("HOME");
    if (home == nullptr)
        if (const auto* user = getpwuid (getuid()))
            home = user->pw_dir;
    return isAbsoluteText (home) ? juce::File (juce::CharPointer_UTF8 (home)).getChildFile (".config") : juce::File();
#else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#endif
}

juce::String withTrailingSeparator (const juce::String& path)
{
    return path.endsWithChar (juce::File::getSeparatorChar()) ? path : path + juce::File::getSeparatorString();
}

// Moves the file to a name beside it that no earlier damaged copy has
// taken; the last of many copies gives way. False when it stays where it is.
bool keepAside (const juce::File& file)
{
    constexpr int copies = 100;
    const auto base = file.getFileName() + ".unreadable";
    for (int copy = 1; copy < copies; ++copy)
    {
        const auto name = copy == 1 ? base : base + "-" + juce::String (copy);
        const auto error = DocumentFiles::moveWithoutReplacing (file, file.getSiblingFile (name));
        // A file that is gone (another instance set it aside) is out of the way too.
        if (error != std::errc::file_exists)
            return ! error || error == std::errc::no_such_file_or_directory;
    }
    return file.moveFileTo (file.getSiblingFile (base + "-" + juce::String (copies)));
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

    if (options.folderName.isNotEmpty())
    {
        properties.setStorageParameters (options);
        fileLock = std::make_unique<SettingsFileLock> (options.getDefaultFile());
        bool readable = false;
        {
            const SettingsFileLock::Holder hold (*fileLock);
            readable = setAsideIfUnreadable();
            if (readable)
                userSettings();
        }
        if (! readable)
            fileLock.reset();
    }
    if (fileLock == nullptr)
    {
        options.doNotSave = true;
        inMemory = std::make_unique<juce::PropertiesFile> (juce::File(), options);
    }
    midiProgramChangeDisabled = loadMidiProgramChangeDisabled();
}

SettingsStore::~SettingsStore()
{
    // Anything the framework still has to write is written under the lock too.
    if (fileLock != nullptr && userSettings().needsToBeSaved())
    {
        const SettingsFileLock::Holder hold (*fileLock);
        properties.closeFiles();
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

bool SettingsStore::setAsideIfUnreadable()
{
    // A damaged file would stall or mislead the framework's reader; it is kept
    // beside, under another name, and the settings start from their defaults.
    const auto file = options.getDefaultFile();
    juce::MemoryBlock data;
    if (! file.exists() ||
        (DocumentFiles::readBounded (file, data) &&
         DocumentCheck::isReadable (static_cast<const char*> (data.getData()), data.getSize(), maxSettingsEntries)))
        return true;
    return keepAside (file);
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
    // A damaged file that cannot be set aside is neither read nor replaced.
    const bool readable = setAsideIfUnreadable();
    if (readable)
        settings.reload();
    settings.setValue (key, value);
    if (readable && settings.saveIfNeeded() && hold.holdsProcessLock())
        removeOrphanedTemporaryFiles();
}

void SettingsStore::removeOrphanedTemporaryFiles()
{
    // Every save happens under the lock, so none of these belongs to a save in progress.
    const auto file = getSettingsFile();
    for (const auto& orphan : file.getParentDirectory().findChildFiles (
             juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
             file.getFileNameWithoutExtension() + "_temp*" + file.getFileExtension()))
        orphan.deleteFile();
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
