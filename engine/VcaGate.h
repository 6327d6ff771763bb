#pragma once

// The amplifier gate of a voice: a 1/700 s rise and a 1/640 s fall.
struct VcaGate
{
    void setSampleRate (float sampleRate)
    {
        riseStep = 700.0f / sampleRate;
        fallStep = 640.0f / sampleRate;
    }

    void rise()
    {
        level += riseStep;
        if (level > 1.0f)
            level = 1.0f;
    }

    void fall()
    {
        level -= fallStep;
        if (level < 0.0f)
            level = 0.0f;
    }

    float riseStep = 0.0f;
    float fallStep = 0.0f;
    float level = 0.0f;
    float open = 1.0f;
};
