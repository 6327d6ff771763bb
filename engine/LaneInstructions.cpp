/*
 * Picks the instruction set for the lane code. The environment variable sets the starting
 * preference once, prefer replaces it at any time, and choose resolves a request to a set the
 * processor supports, falling back to the widest one.
 */
#include "LaneInstructions.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
InstructionSet widestSupported()
{
    return LaneInstructions::isSupported (InstructionSet::avx512) ? InstructionSet::avx512
           : LaneInstructions::isSupported (InstructionSet::avx2) ? InstructionSet::avx2
                                                                  : InstructionSet::baseline;
}

InstructionSet fromEnvironment()
{
    // An unset or unrecognised name leaves best, meaning the widest supported set.
    const char* name = std::getenv ("KIV_INSTRUCTIONS");
    if (name != nullptr)
        for (auto set : { InstructionSet::baseline, InstructionSet::avx2, InstructionSet::avx512 })
            if (std::strcmp (name, LaneInstructions::getName (set)) == 0)
                return set;
    return InstructionSet::best;
}

std::atomic<InstructionSet>& preferred()
{
    // Initialised on first use only, so the environment is read once; it is atomic so prefer and
    // choose may run on different threads.
    static std::atomic<InstructionSet> set { fromEnvironment() };
    return set;
}
} // namespace

bool LaneInstructions::isSupported (InstructionSet set)
{
    // Initialises the processor data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    switch (set)
    {
        case InstructionSet::avx512:
            return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl") &&
                   __builtin_cpu_supports ("avx512dq");
        case InstructionSet::avx2: return __builtin_cpu_supports ("avx2");
        case InstructionSet::baseline:
        case InstructionSet::best: return true;
    }
    return false;
}

InstructionSet LaneInstructions::choose (InstructionSet requested)
{
    if (requested == InstructionSet::best)
        requested = preferred().load();
    // A preference the processor lacks, or best itself, falls back to the widest supported set.
    return requested != InstructionSet::best && isSupported (requested) ? requested : widestSupported();
}

void LaneInstructions::prefer (InstructionSet set)
{
    preferred().store (set);
}

const char* LaneInstructions::getName (InstructionSet set)
{
    switch (set)
    {
        case InstructionSet::baseline: return "baseline";
        case InstructionSet::avx2: return "avx2";
        case InstructionSet::avx512: return "avx512";
        case InstructionSet::best: break;
    }
    return "best";
}
