#pragma once

#include <cmath>

// One-pole DC-removing high-pass. The small offset on the stored input keeps
// the recursion away from denormal numbers.
struct OnePoleHighPass
{
    float process (float x)
    {
        const float y = coefficient * previousOutput + (x - previousInput);
        previousInput = x + denormalOffset;
        previousOutput = y;
        return y;
    }

    bool isFinite() const { return std::isfinite (previousInput) && std::isfinite (previousOutput); }
    void clear()
    {
        previousInput = 0.0f;
        previousOutput = 0.0f;
    }

    float previousInput = 0.0f;
    float previousOutput = 0.0f;
    float denormalOffset = 2.3283064e-10f;
    float coefficient = 1.0f;
};
