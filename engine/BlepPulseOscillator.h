#pragma once

#include "BlepRing.h"

// Band-limited pulse driven by an outside phase: the naive pulse plus a
// band-limited step at each edge. Serves the main pulse and the sub oscillator.
class BlepPulseOscillator
{
public:
    explicit BlepPulseOscillator (float sampleRate);

    void setSampleRate (float newRate);

    // p is the caller's phase after this sample's increment, before wrapping
    // (so it may be 1 or more on the wrapping sample); f in Hz; w in 0..1.
    float process (float p, float f, float w);

private:
    BlepRing ring;
    float sampleRate;
    float inverseSampleRate;
    float phase = 0.0f;
    float polarity = 1.0f;
};
