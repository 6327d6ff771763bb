#pragma once

#include "NoiseGenerator.h"

// Four-pole transistor-ladder model solved without a unit delay in its
// feedback loop, run at the oversampled rate, with two slow cutoff drifts.
class LadderFilter
{
public:
    LadderFilter (float sampleRate, float oversampling);

    void setSampleRate (float newRate);

    // One sub-sample; x is replaced by the output. c is the cutoff in panel
    // units (1/180 per semitone), r the resonance 0..1. With update set the
    // cutoff, drifts and coefficients are computed first.
    void process (float& x, float c, float r, bool update);

    void setStages (double value);

private:
    void updateCoefficients (float c, float r);

    float sampleRate;
    float driftRate1 = 1.0f;
    float driftRate2 = 1.0f;
    NoiseGenerator noise;
    float driftPhase1 = 0.0f;
    float driftPhase2 = 0.1f;
    float oversampling;
    float maxCutoff;
    float cutoff = 0.0f;
    double previousInput = 0.0;
    double stages[4] {};
    double g = 0.0;
    double k = 0.0;
    double makeUpGain = 1.0;
};
