#pragma once

#include "PresetMenuState.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KivCore;

// The ids of the preset menu's commands; preset items follow from
// PresetMenuState::firstPresetId, and 0 means no choice.
enum PresetMenuId
{
    savePresetId = 1,
    loadPresetId = 2,
    renamePresetId = 3,
    saveDefaultPresetId = 4, // not offered by the menu
    showPresetsFolderId = 5,
    saveBankId = 6, // not offered by the menu
    movePresetsLocationId = 7,
    deleteMidiMappingId = 8,
    disableProgramChangeId = 9,
    loadTuningFileId = 13,
    resetTuningId = 14,
    restoreSizeId = 15
};

// The preset menu: its commands, then the preset folder as a tree of
// submenus, with the current preset and the folders holding it ticked.
juce::PopupMenu buildPresetMenu (PresetMenuState& state, KivCore& processor);

// A folder's presets as items of the menu, then its subfolders as submenus.
void addPresetFolderToMenu (PresetMenuState& state, juce::PopupMenu& menu, const juce::String& folderPath);

// Loads the preset the given number of steps from the current one in the
// preset list; nothing beyond either end. The first step from a sound that is
// not in the list goes to the list's first preset.
void loadAdjacentPreset (int step, KivCore& processor);
