#pragma once

#include "BlepPulseOscillator.h"
#include "BlepSawOscillator.h"
#include "NoiseGenerator.h"

class EngineParameters;

// A voice's oscillator section: pulse with width modulation, saw, square sub
// an octave down and white noise, mixed into one sample.
class Dco
{
public:
    Dco (float sampleRate, const EngineParameters* params);

    void setSampleRate (float newRate);

    // Re-aligns the sub phase and forces a new frequency computation.
    void restart();

    // Adds this sample's mix to out. pitch in semitones, env the voice's
    // envelope value of this sample.
    void process (float& out, float pitch, float env);

private:
    const EngineParameters* params;
    BlepPulseOscillator pulse;
    BlepSawOscillator saw;
    BlepPulseOscillator sub;
    NoiseGenerator noise;
    float sampleRate;
    float phase = 0.0f;
    float subPhase = 0.0f;
    float lastPitch = 0.0f;
    bool lastPitchValid = false; // a separate flag: every float is a reachable pitch
    float frequency = 0.0f;
    float inverseSampleRate;
};
