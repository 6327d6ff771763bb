#pragma once

#include "BlepPulseOscillator.h"
#include "BlepSawOscillator.h"
#include "FastMathLanes.h"
#include "NoiseGenerator.h"

// The oscillator controls of one sample, the same for every voice.
struct DcoControls
{
    float bend;       // bend range times the pitch wheel
    float lfoPitch;   // LFO value times 6 times "DCO LFO"
    float tuneOffset; // "Master Tune" - 0.5
    float transpose;  // key plus octave transpose
    bool pulseOn, sawOn, subOn;
    float pwmAmount;
    int pwmMode; // 0 envelope, 1 fixed, 2 LFO triangle
    float lfoTriangle;
    float subVolume;
    float noiseLevel;
};

// The rings of a bank's oscillators.
struct DcoRings
{
    BlepRings pulse;
    BlepRings saw;
    BlepRings sub;
};

// A voice's oscillator section: pulse with width modulation, saw, square sub
// an octave down and white noise, mixed into one sample. L as for Adsr.
template <typename L> struct Dco
{
    using F = typename L::F;

    KIV_LANE Dco() {}

    F sampleRate {};
    F inverseSampleRate {};
    F phase {};    // main phase, free-running
    F subPhase {}; // half the main rate
    BlepPulseOscillator<L> pulse;
    BlepPulseOscillator<L> sub;
    NoiseGenerator<L> noise;

    template <typename Other, typename Visit> KIV_LANE void zip (Other& other, Visit visit)
    {
        visit (sampleRate, other.sampleRate);
        visit (inverseSampleRate, other.inverseSampleRate);
        visit (phase, other.phase);
        visit (subPhase, other.subPhase);
        pulse.zip (other.pulse, visit);
        sub.zip (other.sub, visit);
        noise.zip (other.noise, visit);
    }

    void setSampleRate (F newRate)
    {
        sampleRate = newRate;
        restart();
    }

    // Re-aligns the sub phase to the main phase.
    void restart()
    {
        inverseSampleRate = 1.0f / sampleRate;
        subPhase = phase * 0.5f + 0.249f;
    }

    // This sample's mix for the group's voices; pitch in semitones, env the
    // voice's envelope value of this sample. The frequency is a pure function
    // of the total pitch, so it is computed anew rather than compared.
    KIV_LANE F process (const DcoControls& c, F pitch, F env, DcoRings& rings, int count)
    {
        using namespace lanes;
        const F total = c.bend + ((c.lfoPitch + pitch) + c.tuneOffset) + c.transpose;
        F frequency = fastExp2 (((total - 24.0f) - 45.0f) / 12.0f) * 440.0f;
        const F nyquist = sampleRate * 0.5f;
        frequency = select (frequency > nyquist, nyquist, frequency);

        const F inc = frequency * inverseSampleRate;
        phase += inc;
        subPhase += inc * 0.5f;

        F out {};
        if (c.pulseOn)
        {
            F width = splat<F> (0.5f);
            if (c.pwmAmount > 0.0f)
            {
                switch (c.pwmMode)
                {
                    case 0: width = 0.495f - c.pwmAmount * env * 0.49f; break;
                    case 1: width = splat<F> (0.495f - c.pwmAmount * 0.47f); break;
                    default: width = splat<F> (0.495f - (c.lfoTriangle + 1.0f) * 0.245f * c.pwmAmount); break;
                }
            }
            out += pulse.process (rings.pulse, count, phase, frequency, width, sampleRate, inverseSampleRate);
        }

        if (c.sawOn)
            out += BlepSawOscillator<L>::process (rings.saw, count, phase, inc, frequency, sampleRate);

        if (c.subOn)
            out = sub.process (rings.sub, count, subPhase, frequency * 0.5f, splat<F> (0.5f), sampleRate,
                               inverseSampleRate) *
                      c.subVolume * 0.8f * 0.9f +
                  out * 0.9f;

        if (c.pulseOn)
            out = out * 0.9f;

        phase = select (phase >= 1.0f, phase - 1.0f, phase);
        subPhase = select (subPhase >= 1.0f, subPhase - 1.0f, subPhase);

        if (c.noiseLevel > 0.0f)
            out += noise.nextBipolar() * c.noiseLevel;
        return out;
    }
};
