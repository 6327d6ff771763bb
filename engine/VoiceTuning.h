/*
 * Keeps one voice's five raw knob values, together with the offset or factor each setter derives
 * from them, so that the raw and derived values stay in step.
 */
#pragma once

#include <cmath>

// Per-voice deviations: raw knob values (0.5 neutral) and what they derive.
struct VoiceTuning
{
    void setCutoff (float v)
    {
        cutoff = v;
        cutoffOffset = deviation (v);
    }
    void setDetune (float v)
    {
        detune = v;
        detuneOffset = deviation (v);
    }
    void setAttack (float v)
    {
        attack = v;
        attackFactor = deviation (v) + 1.0f;
    }
    void setDecay (float v)
    {
        decay = v;
        decayFactor = deviation (v) + 1.0f;
    }
    void setRelease (float v)
    {
        release = v;
        releaseFactor = deviation (v) + 1.0f;
    }

    // v = 0.5 gives 0, v = 0.75 gives 0.0625, and v = 1 gives 0.5. The factors therefore span 0.5
    // to 1.5 for v from 0 to 1.
    static float deviation (float v) { return std::pow (2.0f * v - 1.0f, 3.0f) * 0.5f; }

    float cutoff = 0.5f;
    float detune = 0.5f;
    float attack = 0.5f;
    float decay = 0.5f;
    float release = 0.5f;
    float cutoffOffset = 0.0f;
    float detuneOffset = 0.0f;
    float attackFactor = 1.0f;
    float decayFactor = 1.0f;
    float releaseFactor = 1.0f;
};
