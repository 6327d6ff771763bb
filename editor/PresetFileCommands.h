#pragma once

#include "FileCommand.h"

#include <memory>

class KivCore;

// The preset menu's commands on files: save the sound as a preset, load a
// preset, choose a new place for the preset folder and gather every preset
// into one bank file. Each returns its command, for the caller to launch.
struct PresetFileCommands
{
    static constexpr const char* bankExtension = ".Fsorvikx";

    static juce::File getPresetDirectoryFile (KivCore& processor);

    static std::unique_ptr<FileCommand> chooseAndSavePreset (KivCore& processor);
    static std::unique_ptr<FileCommand> chooseAndLoadPreset (KivCore& processor);
    static std::unique_ptr<FileCommand> choosePresetDirectory (KivCore& processor);
    static std::unique_ptr<FileCommand> chooseAndSaveBank (KivCore& processor);

    // The file a save writes for the one chosen: the extension as given here
    // in place of the same one in other letter cases, appended to any other.
    static juce::File withExtension (const juce::File& chosen, const juce::String& extension);

    // Every preset below the preset folder in one document, in the order of
    // the preset list: each file's program, named after the file, with its
    // folder as category; the current sound's controller map.
    static juce::XmlElement createBank (KivCore& processor);
};
