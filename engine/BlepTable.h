#pragma once

// The band-limited unit step, 128 points per sample over 32 samples, shared
// read-only by every band-limited oscillator.
class BlepTable
{
public:
    static constexpr int subSteps = 128;
    static constexpr int ringLength = 32;
    static constexpr int length = subSteps * ringLength;

    static const float* get();
};
