#pragma once

#include "SettingsFileLock.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>

// Per-user preferences kept in one properties file shared by every instance:
// whether MIDI program changes are ignored, the chosen preset folder and the
// editor's scale. Also works out the preset folder and fills it with the
// factory bank when it is missing.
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

    SettingsStore();
    ~SettingsStore();

    bool loadMidiProgramChangeDisabled();
    void setMidiProgramChangeDisabled (bool disabled);
    bool isMidiProgramChangeDisabled() const { return midiProgramChangeDisabled.load (std::memory_order_relaxed); }

    void setEditorScale (float scale);
    double getEditorScale();

    // The preset folder, ending in a separator; worked out anew on every call.
    juce::String getPresetDirectory();

    // Stores a chosen folder and fills its "presets" subfolder when missing.
    void setPresetDirectory (const juce::String& folder, const juce::XmlElement& factoryBank);

    // Writes the bank out as preset files, only when the preset folder does not
    // exist: into a hidden folder beside it, which becomes the preset folder
    // once every file is written. An export that could not finish (a full
    // disk, a killed process) leaves no preset folder, so the next start
    // exports again.
    void exportFactoryPresets (const juce::XmlElement& factoryBank);

    void saveDefaultPreset (const juce::XmlElement& document);

    juce::File getSettingsFile();

private:
    juce::PropertiesFile& userSettings();
    void setAsideIfUnreadable();
    // Several instances and processes share the file: each change rereads it,
    // sets the key and saves it under the file's lock, so none undoes another's.
    void storeValue (const juce::String& key, const juce::var& value);
    // What a process killed while saving left: the framework's temporary files.
    void removeOrphanedTemporaryFiles();
    bool writeFactoryPresets (const juce::XmlElement& factoryBank, const juce::File& folder);

    juce::PropertiesFile::Options options;
    std::unique_ptr<SettingsFileLock> fileLock;
    juce::ApplicationProperties properties;
    std::atomic<bool> midiProgramChangeDisabled { false };
};

// The path followed by "presets" and a separator.
juce::String appendPresetsFolder (const juce::String& folder);
