/*
 * Band-limited pulse driven by the caller's phase. Each wrap and each width crossing flips the
 * polarity and writes a step, at its sub-sample offset, into the ring. The ring's correction is
 * added to the naive ±0.5 level.
 */
#include "BlepPulseOscillator.h"

BlepPulseOscillator::BlepPulseOscillator (float rate)
{
    setSampleRate (rate);
}

void BlepPulseOscillator::setSampleRate (float newRate)
{
    sampleRate = newRate;
    inverseSampleRate = 1.0f / newRate;
}

float BlepPulseOscillator::process (float p, float f, float w)
{
    phase = p;

    if (p >= 1.0f)
    {
        polarity = 1.0f;
        phase = p - 1.0f;
        // sampleRate / f * (p - 1) is how many samples ago the wrap happened.
        ring.addStep (sampleRate / f * (p - 1.0f), polarity);
    }

    // Keep each half of the cycle at least one sample long.
    const float g = 1.0f - 2.0f * f * inverseSampleRate;
    // For example, at 441 Hz and 44100 Hz g is 0.98, so a w of 0 gives a width of 0.01, exactly
    // one sample's phase increment.
    const float width = (1.0f - g) * 0.5f + g * w;

    if (phase >= width && polarity == 1.0f)
    {
        polarity = -1.0f;
        float d = (phase - width) / (f / sampleRate);
        if (d > 1.0f)
            d = 1.0f;
        ring.addStep (d, polarity);
    }

    return ring.advance() - polarity * 0.5f;
}
