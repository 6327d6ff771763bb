#pragma once

#include "KivCore.h"

// Checks a fuzz target makes of a processor after feeding it an input. Every
// failed check traps, so libFuzzer keeps the input as a crash.
class ProcessorProbe
{
public:
    // Every sample of every channel is a finite number.
    static void requireFinite (const juce::AudioBuffer<float>& buffer);

    // Every event the processor sent lies inside the block it came with.
    static void requireEventsInside (const juce::MidiBuffer& midi, int numSamples);

    // The state the processor writes reads back into the same state.
    static void requireStableState (KivCore& core);

    // Plays a chord for a few blocks, so restored values reach the sound.
    static void renderChord (KivCore& core);
};
