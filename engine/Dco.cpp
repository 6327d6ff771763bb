/*
 * Produces one voice's oscillator mix. The summed pitch becomes a frequency, and a main phase and
 * a half-rate sub phase are advanced. The band-limited pulse, saw and sub, plus optional noise,
 * are added into out. The phases wrap only after the oscillators have seen them, because the
 * oscillators detect a wrap from a phase of 1 or more. The frequency is recomputed only when the
 * total pitch changes, and restart() forces the next call to recompute it.
 */
#include "Dco.h"

#include "EngineParameters.h"
#include "FastMath.h"
#include "ParameterIndex.h"

#include <cmath>

Dco::Dco (float rate, const EngineParameters* p)
    : params (p), pulse (rate), saw (rate), sub (rate), sampleRate (rate), inverseSampleRate (1.0f / rate)
{
    restart();
}

void Dco::setSampleRate (float newRate)
{
    sampleRate = newRate;
    pulse.setSampleRate (newRate);
    saw.setSampleRate (newRate);
    sub.setSampleRate (newRate);
    restart();
}

void Dco::restart()
{
    lastPitchValid = false;
    frequency = 0.0f;
    inverseSampleRate = 1.0f / sampleRate;
    // Ties the sub phase to half the main phase plus 0.249.
    subPhase = phase * 0.5f + 0.249f;
}

void Dco::process (float& out, float pitch, float env)
{
    const float* p = params->parameters;
    // Whole semitones from 0 to 12; a setting of 0.5 gives 6, and the 0.01 lets a value a hair
    // below a step still reach it.
    const float bendRange = std::floor (p[controlbenderdco] * 12.0f + 0.01f);
    const float total = bendRange * params->pitchBend +
                        ((params->lfoValue * 6.0f * p[dcolfovalue] + pitch) + (p[masterfinetune] - 0.5f)) +
                        ((float) params->keyTranspose + params->octaveTranspose);

    if (! lastPitchValid || total != lastPitch)
    {
        lastPitch = total;
        lastPitchValid = true;
        // A total of 69 gives exp2(0) * 440, which is 440 Hz.
        frequency = fastExp2 (((total - 24.0f) - 45.0f) / 12.0f) * 440.0f;
        if (frequency > sampleRate * 0.5f)
            frequency = sampleRate * 0.5f;
    }

    const float inc = frequency * inverseSampleRate;
    phase += inc;
    subPhase += inc * 0.5f;

    const bool pulseOn = p[dcopulseenabled] > 0.5f;
    const bool sawOn = p[dcosawenabled] > 0.5f;
    const bool subOn = p[dcosuboscenabled] > 0.5f;

    if (pulseOn)
    {
        const float amount = p[dcopwmvalue];
        float width = 0.5f;

        if (amount > 0.0f)
        {
            switch (selectedPosition (dcopwmmode, p[dcopwmmode]))
            {
                // Envelope mode narrows the pulse as env rises; at amount 1 and env 1 the width is
                // 0.005.
                case 0: width = 0.495f - amount * env * 0.49f; break;
                // Fixed mode at amount 1 gives a width of 0.025.
                case 1: width = 0.495f - amount * 0.47f; break;
                default: width = 0.495f - (params->lfoTriangle + 1.0f) * 0.245f * amount; break;
            }
        }

        out += pulse.process (phase, frequency, width);
    }

    if (sawOn)
        out += saw.process (phase, inc, frequency);

    if (subOn)
        out = sub.process (subPhase, frequency * 0.5f, 0.5f) * p[dcosuboscvolume] * 0.8f * 0.9f + out * 0.9f;

    // The pulse scaling comes after the sub mix, so it also scales the sub.
    if (pulseOn)
        out = out * 0.9f;

    // Subtracting once is enough, because the increment stays at or below 0.5 for the main phase.
    if (phase >= 1.0f)
        phase -= 1.0f;
    if (subPhase >= 1.0f)
        subPhase -= 1.0f;

    if (params->noiseLevel > 0.0f)
        out += (float) noise.next() * 4.656612873077393e-10f * params->noiseLevel;
}
