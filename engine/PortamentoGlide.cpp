/*
 * Glides current toward target by a fixed step on each tick, never overshooting. The step is
 * cached and only recomputed when amount changes.
 */
#include "PortamentoGlide.h"

PortamentoGlide::PortamentoGlide (float sampleRate) : rateScale (sampleRate / 44100.0f) {}

void PortamentoGlide::setSampleRate (float sampleRate)
{
    rateScale = sampleRate / 44100.0f;
    // Forces the next tick to recompute the step with the new scale.
    lastAmount = -1.0f;
}

float PortamentoGlide::tick (float target, float amount, bool enabled)
{
    if (! enabled)
    {
        current = target;
        return target;
    }

    if (amount != lastAmount)
    {
        lastAmount = amount;
        const float s = (0.11f - amount * 0.1f) * rateScale;
        // At 44100, amount 1 gives about 0.0001 per sample, and amount 0 gives 0.11⁶ × 10000 +
        // 0.0001 ≈ 0.0178.
        step = s * s * s * s * s * s * 10000.0f + 0.0001f;
    }

    if (current > target)
    {
        current -= step;
        if (target > current)
            current = target;
    }
    else if (current < target)
    {
        current += step;
        if (current > target)
            current = target;
    }
    else
    {
        current = target;
    }
    return current;
}
