// Microtuning files: whatever a user picks in the dialog, read the way the
// preset menu reads it, then played.
#include "FuzzEnvironment.h"
#include "FuzzedProcessor.h"
#include "ProcessorProbe.h"
#include "TuningFileReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
juce::File tuningFile()
{
    static const auto file = FuzzEnvironment::getHome().getChildFile ("fuzzed").getChildFile ("Fuzzed.tun");
    return file;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::initialise();
    FuzzedProcessor::startInput();
    if (! tuningFile().getParentDirectory().createDirectory())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // An empty input removes the file: one deleted after it was chosen.
    if (! tuningFile().replaceWithData (data, size))
        std::abort();

    auto& core = FuzzedProcessor::startInput();
    TuningFileReader::loadTuningFile (tuningFile(), core);

    // Every note between 0 and 256 semitones, whatever the file holds.
    for (const float pitch : core.getEngineParameters().tuningTable)
        if (! (pitch >= 0.0f && pitch <= 256.0f))
            __builtin_trap();

    ProcessorProbe::renderChord (core);
    FuzzedProcessor::finishInput();
    return 0;
}
