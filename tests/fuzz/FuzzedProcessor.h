#pragma once

#include "KivCore.h"

// One processor for the whole run, brought back to its startup sound before
// every input: constructing a processor reads the whole factory bank, which
// would cost every input some 50 ms under the sanitizers.
//
// What the reset cannot reach (oscillator, LFO and chorus phases) only moves
// sample values a little; every voice, held note, learned controller, tuning,
// queued message and host setting starts each input as in a new processor.
class FuzzedProcessor
{
public:
    // The processor, reset, running at the given rate with a stopped transport at 120 bpm.
    static KivCore& startInput (double sampleRate = 44100.0);

    // Hands what the input queued for the message thread over and runs it, so
    // nothing an input left reaches the next one.
    static void finishInput();

    static constexpr int maxBlockSize = 4096;
};
