#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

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

    // Writes the bank out as preset files, only when the preset folder does not exist.
    void exportFactoryPresets (const juce::XmlElement& factoryBank);

    void saveDefaultPreset (const juce::XmlElement& document);

    juce::File getSettingsFile();

private:
    juce::PropertiesFile& userSettings();
    void setAsideIfUnreadable();
    // Several instances share the file: reread it before changing a key so one
    // instance does not undo another's.
    void storeValue (const juce::String& key, const juce::var& value);

    juce::PropertiesFile::Options options;
    juce::ApplicationProperties properties;
    std::atomic<bool> midiProgramChangeDisabled { false };
};

// The path followed by "presets" and a separator.
juce::String appendPresetsFolder (const juce::String& folder);
