#pragma once

#include <juce_core/juce_core.h>

// Writes the factory bank out as preset files into a preset folder that does
// not exist yet, through a hidden folder of this export's own beside it that
// takes the preset folder's place only once every file is in it and on the
// disk. A folder that exists is the user's and is never written into or
// replaced, whatever it holds.
struct FactoryBankExport
{
    // Whether the folder may want the bank: nothing stands at its path.
    static bool mayBeWanted (const juce::File& presetFolder);

    // Each program goes to its category's folder, named after it with the extension.
    static void run (const juce::XmlElement& factoryBank, const juce::File& presetFolder,
                     const juce::String& extension);

    // Removes what exports killed before they were done left beside the
    // preset folder; never a folder that a running export holds.
    static void removeAbandonedExports (const juce::File& presetFolder);
};
