#pragma once

#include "BlepTable.h"

// The 32-sample ring of pending band-limited step corrections of one voice's
// oscillator: a step is written ahead of the current position and heard over
// the 32 samples that follow it.
class BlepRing
{
public:
    // Adds a step of the given height that happened d samples (0..1) before
    // the current sample.
    void addStep (float d, float height);

    // Moves one sample on and returns the correction due now.
    float advance()
    {
        ring[ringIndex] = 0.0f;
        ringIndex = (ringIndex + 1) & (BlepTable::ringLength - 1);
        return ring[ringIndex];
    }

private:
    float ring[BlepTable::ringLength] {};
    int ringIndex = 0;
};
