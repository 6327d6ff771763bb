#include "BlepSawOscillator.h"

BlepSawOscillator::BlepSawOscillator (float rate)
{
    setSampleRate (rate);
}

void BlepSawOscillator::setSampleRate (float newRate)
{
    sampleRate = newRate;
}

float BlepSawOscillator::process (float p, float inc, float f)
{
    float phase = p;

    if (p >= 1.0f)
    {
        phase = p - 1.0f;
        ring.addStep (sampleRate / f * (p - 1.0f), 1.0f);
    }

    // The ramp is taken 16 increments back to line up with the delayed step.
    return ring.advance() + phase - 0.5f - 32.0f * inc * 0.5f;
}
