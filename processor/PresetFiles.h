#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Where the preset files are and what the built-in factory bank holds;
// loading a preset is the processor's business.
struct PresetFiles
{
    // Every preset file below the folder: depth first, each folder's entries in
    // case-insensitive name order, never following a link back into the walk.
    // Hidden files and names that are not UTF-8 are left out.
    static juce::Array<juce::File> findPresetFiles (const juce::File& folder);

    static std::unique_ptr<juce::XmlElement> loadFactoryBank();
};
