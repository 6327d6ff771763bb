// Host state blocks: the bytes a host saved with a project (or made up) handed
// to setStateInformation, then written back and played.
#include "FuzzEnvironment.h"
#include "FuzzedProcessor.h"
#include "ProcessorProbe.h"

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::initialise();
    FuzzedProcessor::startInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return -1;

    auto& core = FuzzedProcessor::startInput();
    core.setStateInformation (data, (int) size);
    ProcessorProbe::requireStableState (core);
    ProcessorProbe::renderChord (core);
    FuzzedProcessor::finishInput();
    return 0;
}
