#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// Where the preset files are and what the built-in factory bank holds;
// loading a preset is the processor's business.
struct PresetFiles
{
    // What a folder holds for a walk of the preset tree: its subfolders and
    // preset files, in case-insensitive name order. Hidden files and names
    // that are not UTF-8 are left out.
    struct FolderEntry
    {
        juce::File file;
        bool isFolder = false;
    };

    // One walk of the preset tree: it enters each folder once, so a link back
    // into the walk is never followed.
    class Walk
    {
    public:
        // The folder's entries; none when the walk has entered it before or it cannot be read.
        std::vector<FolderEntry> enter (const juce::File& folder);

    private:
        std::set<std::string> visited;
    };

    // Every preset file below the folder: depth first, each folder's entries in
    // case-insensitive name order.
    static juce::Array<juce::File> findPresetFiles (const juce::File& folder);

    static std::unique_ptr<juce::XmlElement> loadFactoryBank();
};
