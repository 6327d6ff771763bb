#include "SettingsStore.h"

#include "DecimalText.h"
#include "DocumentCheck.h"
#include "DocumentFiles.h"

#include <cstdio>
#include <filesystem>

namespace
{
// The folder that holds the maker's settings folder: on Linux the per-user
// configuration folder of the XDG base-directory convention.
juce::String makerFolder()
{
#if JUCE_LINUX || JUCE_BSD
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto config = juce::File::isAbsolutePath (xdg) ? juce::File (xdg) : juce::File ("~").getChildFile (".config");
    return config.getChildFile (SettingsStore::makerFolderName).getFullPathName();
#else
    return SettingsStore::makerFolderName;
#endif
}

juce::String withTrailingSeparator (const juce::String& path)
{
    return path.endsWithChar (juce::File::getSeparatorChar()) ? path : path + juce::File::getSeparatorString();
}

// Errors that only this file's name causes; any other failure of the disk
// would strike every file after it as well.
bool isRefusedName (const std::error_code& error)
{
    return error == std::errc::filename_too_long || error == std::errc::invalid_argument ||
           error == std::errc::illegal_byte_sequence;
}
} // namespace

juce::String appendPresetsFolder (const juce::String& folder)
{
    return folder + "presets" + juce::File::getSeparatorString();
}

SettingsStore::SettingsStore()
{
    options.applicationName = applicationName;
    options.commonToAllUsers = false;
    options.filenameSuffix = "xml";
    options.folderName = makerFolder();
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.ignoreCaseOfKeyNames = true;
    options.osxLibrarySubFolder = "Application Support";
    properties.setStorageParameters (options);
    fileLock = std::make_unique<SettingsFileLock> (options.getDefaultFile());
    {
        const SettingsFileLock::Holder hold (*fileLock);
        setAsideIfUnreadable();
        userSettings();
    }
    midiProgramChangeDisabled = loadMidiProgramChangeDisabled();
}

SettingsStore::~SettingsStore()
{
    // Anything the framework still has to write is written under the lock too.
    const SettingsFileLock::Holder hold (*fileLock);
    properties.closeFiles();
}

juce::PropertiesFile& SettingsStore::userSettings()
{
    return *properties.getUserSettings();
}

juce::File SettingsStore::getSettingsFile()
{
    return userSettings().getFile();
}

void SettingsStore::setAsideIfUnreadable()
{
    // A damaged file would stall or mislead the framework's reader; it is kept
    // beside, under another name, and the settings start from their defaults.
    const auto file = options.getDefaultFile();
    juce::MemoryBlock data;
    if (file.exists() && ! (DocumentFiles::readBounded (file, data) &&
                            DocumentCheck::isReadable (static_cast<const char*> (data.getData()), data.getSize())))
        file.moveFileTo (file.getSiblingFile (file.getFileName() + ".unreadable"));
}

void SettingsStore::storeValue (const juce::String& key, const juce::var& value)
{
    const SettingsFileLock::Holder hold (*fileLock);
    setAsideIfUnreadable();
    auto& settings = userSettings();
    settings.reload();
    settings.setValue (key, value);
    if (settings.saveIfNeeded())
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

juce::String SettingsStore::getPresetDirectory()
{
    const auto separator = juce::File::getSeparatorString();

    const auto besideModule = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    const auto besideModulePath =
        appendPresetsFolder (besideModule.getFullPathName() + separator + applicationName + separator);
    if (juce::File (besideModulePath).isDirectory())
        return besideModulePath;

    // Only an absolute path names a folder; anything else is not ours to resolve.
    const auto chosen = userSettings().getValue (presetDirectoryKey);
    if (juce::File::isAbsolutePath (chosen) && juce::File (chosen).isDirectory())
        return appendPresetsFolder (withTrailingSeparator (chosen));

    return appendPresetsFolder (getSettingsFile().getParentDirectory().getFullPathName() + separator + applicationName +
                                separator);
}

void SettingsStore::setPresetDirectory (const juce::String& folder, const juce::XmlElement& factoryBank)
{
    storeValue (presetDirectoryKey, withTrailingSeparator (folder));
    exportFactoryPresets (factoryBank);
}

void SettingsStore::exportFactoryPresets (const juce::XmlElement& factoryBank)
{
    const juce::File presetFolder (getPresetDirectory());
    if (presetFolder.exists())
        return;

    // One export at a time: another process starting now may be exporting
    // into the same folder. When it keeps the lock too long, the next start
    // exports instead.
    const SettingsFileLock::Holder hold (*fileLock);
    if (! hold.holdsProcessLock() || presetFolder.exists() || ! presetFolder.getParentDirectory().createDirectory())
        return;

    // What an interrupted export left goes first.
    const auto staging = presetFolder.getSiblingFile ("." + presetFolder.getFileName() + ".export");
    std::error_code error;
    std::filesystem::remove_all (staging.getFullPathName().toStdString(), error);
    if (error || ! staging.createDirectory())
        return;

    if (! writeFactoryPresets (factoryBank, staging) ||
        std::rename (staging.getFullPathName().toRawUTF8(), presetFolder.getFullPathName().toRawUTF8()) != 0)
        std::filesystem::remove_all (staging.getFullPathName().toStdString(), error);
}

bool SettingsStore::writeFactoryPresets (const juce::XmlElement& factoryBank, const juce::File& presetFolder)
{
    juce::XmlElement documentTemplate (factoryBank);
    if (auto* programs = documentTemplate.getChildByName ("programs"))
        documentTemplate.removeChildElement (programs, true);

    const auto* programs = factoryBank.getChildByName ("programs");
    if (programs == nullptr)
        return true;

    for (const auto* program : programs->getChildIterator())
    {
        const auto name = program->getStringAttribute ("programname", "Not Saved");
        const auto category = program->getStringAttribute ("category", "Not Saved");
        // A program whose file would land outside its category folder is skipped.
        const auto folder = DocumentFiles::folderInside (presetFolder, category.replaceCharacter ('\\', '/'));
        const auto file = folder.getChildFile (name + presetExtension);
        if (folder == juce::File() || file.getParentDirectory() != folder)
            continue;

        // A name the file system refuses skips its program; any other failure ends the export.
        std::error_code error;
        std::filesystem::create_directories (folder.getFullPathName().toStdString(), error);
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

void SettingsStore::saveDefaultPreset (const juce::XmlElement& document)
{
    DocumentFiles::writeDocument (document, juce::File (getPresetDirectory()).getChildFile (defaultPresetFileName));
}
