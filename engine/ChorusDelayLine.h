#pragma once

#include <vector>

// One modulated delay of a chorus unit: a triangle LFO sweeps the delay
// between 0.2 and 0.8 of its nominal length; an allpass interpolates.
class ChorusDelayLine
{
public:
    // The ring is sized once for every rate up to this one.
    static constexpr float maxSampleRate = 768000.0f;

    ChorusDelayLine (float sampleRate, float startPhase, float rate, float delayMs);

    // Clears the ring for the new rate; the LFO and filter states carry on.
    void setSampleRate (float sampleRate);

    float process (float input);

    // Empties the ring and the filter memories; the LFO carries on.
    void clear();

    int getLength() const { return length; }

private:
    std::vector<float> buffer;
    int length = 0;
    int writePos = 0;
    float delayMs;
    float rate;
    float sampleRate = 0.0f;
    float lfoValue;
    float lfoStep = 0.0f;
    float lfoDirection = 1.0f;
    float smoothedLfo = 0.0f;
    float allpassState = 0.0f;
    float smoothedOutput = 0.0f;
};
