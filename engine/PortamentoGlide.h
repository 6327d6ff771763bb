#pragma once

// Slews a pitch toward its target at a constant rate in semitones per sample.
class PortamentoGlide
{
public:
    explicit PortamentoGlide (float sampleRate);

    void setSampleRate (float sampleRate);

    // amount is the "Portamento" value 0..1; disabled, the target passes through.
    float tick (float target, float amount, bool enabled);

    float current = 42.0f;

private:
    float rateScale;
    float lastAmount = 0.0f;
    float step = 0.0f;
};
