#pragma once

#include "PresetFiles.h"

#include <juce_core/juce_core.h>

#include <map>

// What the last build of the preset menu recorded: the file behind each
// preset item and what decided the ticks. Reset at the start of every build.
struct PresetMenuState
{
    // Folders after this many turns add nothing, which bounds one build.
    static constexpr int maxFolderTurn = 1000;
    static constexpr int firstPresetId = 100;

    // The stored path, or an empty one for an id the last build did not store.
    juce::String getPathForId (int id) const;

    void reset (const juce::String& pathOfCurrentPreset);

    int itemCount = 0;
    std::map<int, juce::String> pathsById;
    juce::String currentPath;
    int folderCount = 0;
    // The folders this build has entered, so a link back into the tree is not followed.
    PresetFiles::Walk walk;
};
