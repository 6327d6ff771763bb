#pragma once

class SynthEngine;

// Turns one parameter value into the engine's units through that parameter's
// response curve, and runs the engine action that follows from it.
struct ParameterApplier
{
    // arpRate is the stored "ARP Rate", which some rows re-apply. Callers
    // hold the processor's callback lock: some rows rebuild lists the audio
    // thread reads.
    static void apply (SynthEngine& engine, int index, float value, float arpRate);
};
