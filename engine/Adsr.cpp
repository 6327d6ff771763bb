/*
 * A single-voice envelope. It recomputes each coefficient only when its time changes, and it steps
 * the level by one of four one-pole updates chosen by its state.
 */
#include "Adsr.h"

Adsr::Adsr (float sampleRate)
{
    setSampleRate (sampleRate);
}

void Adsr::setSampleRate (float sampleRate)
{
    timeScale = sampleRate * 3.5f;
    state = AdsrState::Attack;
    level = 0.0;
    // -1 makes the first tick compute all three coefficients for any non-negative time.
    lastAttack = lastDecay = lastRelease = -1.0f;
}

float Adsr::tick (bool gate, float attack, float decay, float sustain, float release)
{
    if (attack != lastAttack)
    {
        lastAttack = attack;
        // At 48000 Hz timeScale is 168000, so an attack of 0 gives 164.64; with c = 32.928 the
        // first step from 0 reaches 1.4 / 33.928 ≈ 0.041.
        attackCoefficient = (attack + 0.00028f) * timeScale * 3.5f;
    }
    if (decay != lastDecay)
    {
        lastDecay = decay;
        decayCoefficient = (decay + 0.00002f) * timeScale * 1.4f;
    }
    if (release != lastRelease)
    {
        lastRelease = release;
        releaseCoefficient = (release + 0.00005f) * timeScale * 4.0f;
    }

    if (! gate)
        state = AdsrState::Release;

    switch (state)
    {
        case AdsrState::Attack:
        {
            const double c = (double) attackCoefficient * 0.2;
            level = (c * level + 1.4) / (c + 1.0);
            if (level >= 1.0)
                state = AdsrState::Decay;
            break;
        }
        case AdsrState::Decay:
        {
            double c = decayCoefficient;
            if (level >= 0.975)
                c *= 1.75;
            level = (c * level + (double) sustain - 0.01) / (c + 1.0);
            if ((double) sustain >= level)
                level = sustain;
            break;
        }
        case AdsrState::Release:
        {
            // Heading for 0 the level only approaches it, so below 0.15 the target drops to -0.01
            // and the level crosses 0 in finitely many steps, reaching Idle.
            if (level < 0.15)
            {
                const double c = (double) releaseCoefficient * 0.35;
                level = (c * level - 0.01) / (c + 1.0);
            }
            else
            {
                const double c = (double) releaseCoefficient * 0.5;
                level = (c * level + 0.0) / (c + 1.0);
            }
            if (level <= 0.0)
            {
                level = 0.0;
                state = AdsrState::Idle;
            }
            break;
        }
        case AdsrState::Idle: break;
    }

    return (float) level;
}
