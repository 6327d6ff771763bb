/*
 * A bouncing triangle LFO, averaged with its previous smoothed value, sets a fractional delay. The
 * delay is read from the ring through a first-order allpass interpolator. A one-pole smoother then
 * shapes the output.
 */
#include "ChorusDelayLine.h"

#include <algorithm>
#include <cmath>

ChorusDelayLine::ChorusDelayLine (float sr, float startPhase, float lfoRate, float ms)
    : buffer ((size_t) (std::floor (ms * maxSampleRate * 0.001f) * 2.0f)), delayMs (ms), rate (lfoRate),
      lfoValue (startPhase * 2.0f - 1.0f)
{
    setSampleRate (sr);
}

void ChorusDelayLine::setSampleRate (float sr)
{
    sampleRate = sr;
    // The triangle covers -1..1 up and down, 4 units per cycle, so it runs at rate Hz.
    lfoStep = rate * 4.0f / sr;
    // Two samples at the least for the two read taps; never more than allocated.
    const float half = std::clamp (std::floor (sr * delayMs * 0.001f), 1.0f, (float) buffer.size() / 2.0f);
    // At 44100 Hz and 6.5 ms, half is floor(286.65), which is 286, so the ring is 572 samples.
    length = (int) half * 2;
    std::fill (buffer.begin(), buffer.begin() + length, 0.0f);
    writePos = length - 1;
}

void ChorusDelayLine::clear()
{
    std::fill (buffer.begin(), buffer.begin() + length, 0.0f);
    allpassState = 0.0f;
    smoothedOutput = 0.0f;
}

float ChorusDelayLine::process (float input)
{
    // The direction flips only once the value has reached a bound, so the value can overshoot ±1
    // by up to one step.
    if (lfoValue >= 1.0f)
        lfoDirection = -1.0f;
    else if (lfoValue <= -1.0f)
        lfoDirection = 1.0f;
    lfoValue += lfoDirection * lfoStep;

    smoothedLfo = (lfoValue + smoothedLfo) * 0.5f;

    // Beyond the largest supported rate the ring is shorter than the sweep.
    const float t = std::min ((smoothedLfo * 0.3f + 0.5f) * delayMs * sampleRate * 0.001f, (float) (length - 1));
    const int i = (int) std::floor (t);
    const float f = t - (float) i;

    // writePos - 1 holds the newest sample, so p is the sample from i samples ago and q the one
    // from i + 1 samples ago, both wrapped into the ring.
    int p = writePos - i;
    if (p < 0)
        p += length;
    int q = p - 1;
    if (q < 0)
        q += length;

    const float a = 1.0f - f;
    const float out = a * buffer[(size_t) p] + buffer[(size_t) q] - a * allpassState;
    allpassState = out;

    smoothedOutput = smoothedOutput * 0.6f + out * 0.39999998f + 2.3283064e-10f;

    // The write comes after the read, so the read taps never see this sample's input.
    buffer[(size_t) writePos] = input;
    if (++writePos >= length)
        writePos = 0;

    return smoothedOutput;
}
