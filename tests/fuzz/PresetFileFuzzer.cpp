// Preset files: whatever a user drops into the preset folder, loaded the way
// the editor's preset list loads it, then written back and played.
#include "FuzzEnvironment.h"
#include "FuzzedProcessor.h"
#include "ProcessorProbe.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
juce::File presetFile()
{
    static const auto file = FuzzEnvironment::getHome().getChildFile ("fuzzed").getChildFile ("Fuzzed.psorvikx");
    return file;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::initialise();
    FuzzedProcessor::startInput();
    if (! presetFile().getParentDirectory().createDirectory())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // An empty input removes the file: a preset deleted after it was listed.
    if (! presetFile().replaceWithData (data, size))
        std::abort();

    auto& core = FuzzedProcessor::startInput();
    core.loadPresetFile (presetFile());
    ProcessorProbe::requireStableState (core);
    ProcessorProbe::renderChord (core);
    FuzzedProcessor::finishInput();
    return 0;
}
