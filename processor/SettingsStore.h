#pragma once

#include "SettingsFileLock.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>

// Per-user preferences kept in one properties file shared by every instance:
// whether MIDI program changes are ignored, the chosen preset folder and the
// editor's scale. Also works out the preset folder and fills it with the
// factory bank when it is missing. When the environment names no
// configuration folder that a path can reach (a relative HOME, or one that
// is not UTF-8), the preferences live in memory for the instance's life and
// no folder is made for presets; so do they when the settings file's path
// leads to anything but a regular file, or to one the user may not open,
// which is left as it is. An instance that cannot read the file for the
// moment goes on with the defaults, which it never saves over the user's
// values, and writes no factory bank.
class SettingsStore
{
public:
    static constexpr const char* applicationName = "KIV-Sorvik";
    static constexpr const char* makerFolderName = "QuillonSoundWorks";
    static constexpr const char* midiProgramChangeDisabledKey = "midiprogramchangedisabled";
    static constexpr const char* presetDirectoryKey = "presetDirectory";
    static constexpr const char* scaleKey = "scale";
    static constexpr const char* defaultPresetFileName = "Default.psorvikx";
    static constexpr const char* presetExtension = ".psorvikx";
    static constexpr double defaultScale = 1.0;

    SettingsStore();
    // With waits of its own for the lock that other instances share.
    explicit SettingsStore (SettingsFileLock::Waits lockWaits);
    ~SettingsStore();

    bool loadMidiProgramChangeDisabled();
    void setMidiProgramChangeDisabled (bool disabled);
    bool isMidiProgramChangeDisabled() const { return midiProgramChangeDisabled.load (std::memory_order_relaxed); }

    void setEditorScale (float scale);
    double getEditorScale();

    // The preset folder, ending in a separator; worked out anew on every call.
    // Empty when there is none: no configuration folder, and no folder chosen.
    juce::String getPresetDirectory();

    // Stores a chosen folder and fills its "presets" subfolder when missing.
    void setPresetDirectory (const juce::String& folder, const juce::XmlElement& factoryBank);

    // Whether the factory bank may have to be written out; reads no bank.
    bool mayWantFactoryPresets();

    // Removes what exports killed before they were done left beside the
    // preset folder, at every start.
    void removeAbandonedExports();

    // Writes the bank out as preset files when the preset folder does not
    // exist. An export that could not finish (a full disk, a killed process)
    // leaves no preset folder, so the next start exports again. Nothing is
    // written into a folder that exists, nor beside the plug-in.
    void exportFactoryPresets (const juce::XmlElement& factoryBank);

    void saveDefaultPreset (const juce::XmlElement& document);

    // The settings file; none when the settings live in memory.
    juce::File getSettingsFile();

private:
    juce::File besidePluginFolder() const;
    // Whether the folder chosen for presets is known: not while the settings
    // file has not been read since the instance started.
    bool presetFolderKnown() const;
    // The preset folder when the factory bank may be written into it: not
    // the folder beside the plug-in; none when there is no preset folder.
    juce::File factoryPresetFolder();
    enum class FileRead
    {
        // Nothing is there yet, or a regular file that was read, or one that
        // was damaged and is now kept under a name of its own beside it: the
        // file may be written.
        usable,
        // A passing error (no file handle free, an I/O error), or a damaged
        // file that could not be set aside: read again at the next change.
        notNow,
        // The path leads to anything but a regular file, or to one the user
        // may not open, or its links go round: the settings live in memory.
        never
    };
    // Reads the settings file's values over those of the set.
    FileRead readSettingsFile (juce::StringPairArray& read);
    // Saves withChanges (read); false when the file could not be written.
    bool writeSettingsFile (const juce::StringPairArray& read);
    // The file's values as read, with this instance's changes laid over them.
    juce::StringPairArray withChanges (const juce::StringPairArray& read) const;
    // The file's values become this instance's, but for its own changes.
    void takeIn (const juce::StringPairArray& read);
    void holdInMemory (const juce::String& key, const juce::String& text);
    // Whether this instance holds the value already, without a change of its
    // own: one it read (maybe long ago), or the default of a key it did not
    // read, the file lacking it or unreadable.
    bool holdsAlready (const juce::String& key, const juce::String& text) const;
    static juce::StringArray ownKeys();
    // Several instances and processes share the file: each change rereads it
    // and saves it under the file's lock with this instance's changes laid
    // over what it holds, so none undoes another's, and nothing is written
    // when the file holds the value already.
    void storeValue (const juce::String& key, const juce::var& value);

    juce::PropertiesFile::Options options;
    // None when the settings live in memory.
    std::unique_ptr<SettingsFileLock> fileLock;
    // The preferences; they never read or write a file by themselves.
    std::unique_ptr<juce::PropertiesFile> values;
    // The keys changed through this instance since its last save, with their
    // newest values: saved at the next chance, and never undone by the file.
    juce::StringPairArray changes;
    // The keys whose values are only defaults, as the settings file could
    // not be read when the instance started and has not been read since.
    juce::StringArray assumedKeys;
    std::atomic<bool> midiProgramChangeDisabled { false };
};

// The path followed by "presets" and a separator.
juce::String appendPresetsFolder (const juce::String& folder);
