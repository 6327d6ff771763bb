/*
 * Builds four 257-entry wave tables once at construction, and provides the phase helpers for the
 * inline tick path in the header. setRate turns hertz into table steps per sample. resetPhase
 * restarts the cycle and draws a new sample-and-hold level. wrapPhase folds a phase that left
 * 0..255 back into range and sets the wrap flag that the random wave waits for.
 */
#include "Lfo.h"

#include <cmath>

Lfo::Lfo (float rate)
{
    setSampleRate (rate);
    for (int i = 0; i < tableSize; ++i)
    {
        const float x = (float) i;
        sineTable[i] = std::sin (2.0f * 3.14159265f * x / 256.0f);
        // Rises from 0 to 1 over steps 0..64, falls to -1 at step 192 and comes back to 0 at step
        // 256; for example, i = 128 gives 0.
        if (i <= 64)
            triangleTable[i] = x / 64.0f;
        else if (i <= 192)
            triangleTable[i] = (128.0f - x) / 64.0f;
        else
            triangleTable[i] = (x - 256.0f) / 64.0f;
        // Step 0 gives -1 and step 255 gives 1; entry 256 is -1 again, so interpolating past step
        // 255 heads back to the start of the cycle.
        sawTable[i] = i < 256 ? x / 255.0f * 2.0f - 1.0f : -1.0f;
        // Entry 256 matches entry 0, because interpolate reads i + 1 when i is 255.
        rectTable[i] = (i < 128 || i == 256) ? 1.0f : -1.0f;
    }
    setRate (1.0);
}

void Lfo::setSampleRate (float rate)
{
    // A rate of zero or below falls back to 44100, so setRate never divides by it.
    sampleRate = rate > 0.0f ? rate : 44100.0f;
}

void Lfo::setRate (double rateHz)
{
    // For example, 1 Hz at 44100 gives about 0.00578 steps per sample, which is 255 steps each
    // second.
    increment = rateHz * 255.0 / sampleRate;
    // A rate from an out-of-range stored value must not push the phase off the tables.
    if (! std::isfinite (increment))
        increment = 0.0;
}

void Lfo::resetPhase (double start)
{
    phase = start * 255.0;
    sampleAndHoldValue = nextRandomLevel();
}

float Lfo::nextRandomLevel()
{
    randomState = randomState * 214013u + 2531011u;
    const int r = (int) ((randomState >> 16) & 32767u);
    // Maps the 15 bits, 0..32767, onto -1..1.
    return ((float) r / 32767.0f - 0.5f) * 2.0f;
}

void Lfo::wrapPhase()
{
    if (phase > 255.0)
    {
        phase -= 255.0;
        // Usually one subtraction is enough; fmod is only needed when the increment is over 255.
        if (phase > 255.0)
            phase = std::fmod (phase, 255.0);
    }
    else
    {
        // Only a negative rate gets here.
        phase = std::isfinite (phase) ? std::fmod (phase, 255.0) + 255.0 : 0.0;
    }
    wrapped = true;
}
