#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// What a control shows for a stored value: values outside 0..1 at the nearer
// end, one that is no number at a fallback. Only the showing is limited; the
// stored value stays as it is until the user moves the control.
struct DisplayValue
{
    static float of (float value, float fallback = 0.0f)
    {
        return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : fallback;
    }
};
