#pragma once

#include "Lanes.h"

// One step of a one-pole DC-removing high-pass, for one value or a group of
// lanes. The small offset on the stored input keeps the recursion away from
// denormal numbers.
template <typename F>
KIV_LANE F highPassStep (F x, F& previousInput, F& previousOutput, float coefficient, float denormalOffset)
{
    const F y = coefficient * previousOutput + (x - previousInput);
    previousInput = x + denormalOffset;
    previousOutput = y;
    return y;
}

// A one-pole high-pass of its own: the engine's master high-pass and the
// chorus's DC blockers.
struct OnePoleHighPass
{
    float process (float x) { return highPassStep (x, previousInput, previousOutput, coefficient, denormalOffset); }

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
