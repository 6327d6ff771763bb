/*
 * Looks up the path stored for a menu item id. reset clears every count, path and entered folder
 * before each build.
 */
#include "PresetMenuState.h"

juce::String PresetMenuState::getPathForId (int id) const
{
    const auto found = pathsById.find (id);
    return found != pathsById.end() ? found->second : juce::String();
}

void PresetMenuState::reset (const juce::String& pathOfCurrentPreset)
{
    itemCount = 0;
    pathsById.clear();
    currentPath = pathOfCurrentPreset;
    folderCount = 0;
    walk = {};
}
