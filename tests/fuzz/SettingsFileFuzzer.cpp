// The per-user settings file: whatever lies at its place when a processor
// starts, read through the settings store the way a processor and its editor
// read it.
#include "FuzzEnvironment.h"
#include "SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
juce::File settingsFile()
{
    static const auto file = FuzzEnvironment::getHome()
                                 .getChildFile (".config")
                                 .getChildFile (SettingsStore::makerFolderName)
                                 .getChildFile (juce::String (SettingsStore::applicationName) + ".xml");
    return file;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::initialise();
    settingsFile().getParentDirectory().createDirectory();

    // The store must read the file this target writes, or every input is wasted.
    SettingsStore store;
    if (store.getSettingsFile() != settingsFile())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // An empty input removes the file: a first start reads no file at all.
    if (! settingsFile().replaceWithData (data, size))
        std::abort();

    SettingsStore store;
    [[maybe_unused]] const bool ignoresProgramChanges = store.isMidiProgramChangeDisabled();
    [[maybe_unused]] const double scale = store.getEditorScale();

    // Whatever the file names, the answer is an absolute folder called "presets".
    const auto folder = store.getPresetDirectory();
    if (! juce::File::isAbsolutePath (folder) || ! folder.endsWith ("/presets/"))
        __builtin_trap();
    return 0;
}
