#pragma once

// One-pole smoother of the filter cutoff, shared by every voice of an engine.
struct CutoffSmoother
{
    void setSampleRate (float sampleRate)
    {
        weight = timeConstant * sampleRate / 44100.0f;
        gain = 1.0f / (weight + 1.0f);
        value = 0.0f;
    }

    float timeConstant = 1000.0f;
    float weight = 0.0f;
    float gain = 0.0f;
    float value = 0.0f;
};
