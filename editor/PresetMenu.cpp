/*
 * Builds the preset menu and steps between presets. buildPresetMenu resets the shared
 * PresetMenuState, adds the fixed commands and then walks the preset folder recursively. Each
 * preset item gets the next id from firstPresetId, and its path is recorded so the chooser can
 * resolve the result. loadAdjacentPreset uses the processor's preset list instead of the menu.
 */
#include "PresetMenu.h"

#include "KivCore.h"

juce::PopupMenu buildPresetMenu (PresetMenuState& state, KivCore& processor)
{
    // Reset comes first, so ids, paths and entered folders from an earlier build cannot carry into
    // this one.
    state.reset (processor.getCurrentProgramPath());

    juce::PopupMenu menu;
    menu.addItem (savePresetId, "Save Preset...");
    menu.addItem (loadPresetId, "Load Preset...");
    menu.addItem (renamePresetId, "Rename Preset...");
    menu.addItem (movePresetsLocationId, "Move Presets Location...");
    menu.addItem (deleteMidiMappingId, "Delete MIDI Mapping");
    menu.addItem (disableProgramChangeId, "Disable MIDI Prg Change", true,
                  processor.getSettingsStore().isMidiProgramChangeDisabled());

    juce::PopupMenu microtuning;
    microtuning.addItem (loadTuningFileId, "Load *.tun file...");
    microtuning.addItem (resetTuningId, "Reset tuning");
    menu.addSubMenu ("Microtuning", microtuning);

    menu.addSeparator();
    menu.addItem (showPresetsFolderId, "Show Presets Folder...");
    menu.addItem (restoreSizeId, "Restore original plug-in size");
    menu.addSeparator();

    addPresetFolderToMenu (state, menu, processor.getPresetDirectory());
    return menu;
}

void addPresetFolderToMenu (PresetMenuState& state, juce::PopupMenu& menu, const juce::String& folderPath)
{
    // A relative or empty folder path adds nothing, including at the top level.
    if (! juce::File::isAbsolutePath (folderPath))
        return;
    // Every call counts, including those past the limit. Turns 0 to 1000 proceed, so at most 1001
    // folders are listed per build.
    const int turn = state.folderCount++;
    if (turn > PresetMenuState::maxFolderTurn)
        return;

    const auto entries = state.walk.enter (juce::File (folderPath));
    for (const auto& entry : entries)
    {
        if (entry.isFolder)
            continue;
        // Ids keep counting across folders in the order items are added. The top folder's two
        // presets get 100 and 101, and the first preset of its first subfolder gets 102.
        const int id = PresetMenuState::firstPresetId + state.itemCount++;
        const auto path = entry.file.getFullPathName();
        // An item is ticked when its path matches the current one, ignoring case. An empty current
        // path ticks nothing.
        menu.addItem (id, entry.file.getFileNameWithoutExtension(), true,
                      state.currentPath.isNotEmpty() && state.currentPath.equalsIgnoreCase (path));
        state.pathsById[id] = path;
    }

    for (const auto& entry : entries)
    {
        if (! entry.isFolder)
            continue;
        // Subfolders come after all of the folder's presets, in the walk's order, and each is
        // filled recursively.
        juce::PopupMenu submenu;
        const auto path = entry.file.getFullPathName();
        addPresetFolderToMenu (state, submenu, path);
        // Within the folder: the separator keeps "Bass" unticked for a preset in "Bass2".
        menu.addSubMenu (entry.file.getFileName(), submenu, true, nullptr,
                         state.currentPath.startsWith (juce::File::addTrailingSeparator (path)));
    }
}

void loadAdjacentPreset (int step, KivCore& processor)
{
    const auto presets = processor.findPresetFiles();
    const auto current = processor.getCurrentProgramPath();
    int index = -1;
    for (int i = 0; i < presets.size(); ++i)
        if (presets.getReference (i).getFullPathName().equalsIgnoreCase (current))
        {
            index = i;
            break;
        }

    // Without a match, index stays -1. A step of +1 then reaches index 0, while -1 reaches -2 and
    // loads nothing.
    const int target = index + step;
    if (juce::isPositiveAndBelow (target, presets.size()))
        processor.loadPresetFile (presets.getReference (target));
}
