#pragma once

#include "BlepRing.h"

// Band-limited rising sawtooth driven by an outside phase.
class BlepSawOscillator
{
public:
    explicit BlepSawOscillator (float sampleRate);

    void setSampleRate (float newRate);

    // p as for the pulse; inc = f / sampleRate.
    float process (float p, float inc, float f);

private:
    BlepRing ring;
    float sampleRate;
};
