#pragma once

#include <juce_core/juce_core.h>

// Writes the factory bank out as preset files: into a preset folder that is
// missing, through a hidden folder of this export's own beside it that takes
// the preset folder's place only once every file is in it; or into a preset
// folder that an earlier export left incomplete (killed, or one of several
// running at once in an older version), adding only the files it lacks in
// folders that nobody has changed since. A complete bank carries a hidden
// mark, so that presets the user deletes later are not brought back.
struct FactoryBankExport
{
    // Whether the folder may want the bank: it is missing or has no mark.
    static bool mayBeWanted (const juce::File& presetFolder);

    // Each program goes to its category's folder, named after it with the extension.
    static void run (const juce::XmlElement& factoryBank, const juce::File& presetFolder,
                     const juce::String& extension);
};
