#pragma once

// The instruction sets the side-by-side voice code is built for.
enum class InstructionSet
{
    best,
    baseline,
    avx2,
    avx512
};

// Which instruction set the voices use. By default the widest this processor
// has; a test or a benchmark may ask for another, and so may the environment
// variable KIV_INSTRUCTIONS ("baseline", "avx2" or "avx512"), so that speed
// figures compare across machines. A set the processor lacks is never used.
class LaneInstructions
{
public:
    static bool isSupported (InstructionSet set);

    // The set to use for a request; best stands for the preferred set.
    static InstructionSet choose (InstructionSet requested);

    // The set that best stands for from now on (best again for the widest).
    static void prefer (InstructionSet set);

    static const char* getName (InstructionSet set);
};
