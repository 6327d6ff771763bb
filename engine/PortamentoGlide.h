#pragma once

#include "Lanes.h"

#include <type_traits>

// Slews a pitch toward its target at a constant rate in semitones per sample.
// L as for Adsr.
template <typename L> struct PortamentoGlide
{
    using F = typename L::F;

    KIV_LANE PortamentoGlide()
    {
        if constexpr (! lanes::isSlotArray<F>)
            current = lanes::splat<F> (42.0f);
    }

    F rateScale {};
    F current {}; // the glided pitch, in semitones

    template <typename Other, typename Visit> KIV_LANE void zip (Other& other, Visit visit)
    {
        visit (rateScale, other.rateScale);
        visit (current, other.current);
    }

    void setSampleRate (F sampleRate) { rateScale = sampleRate / 44100.0f; }

    // amount is the "Portamento" value 0..1; disabled, the target passes
    // through. The step is a pure function of amount and rate, cheaper to
    // recompute than to compare.
    KIV_LANE F tick (F target, float amount, bool enabled)
    {
        using namespace lanes;
        if (! enabled)
        {
            current = target;
            return target;
        }

        const F s = (0.11f - amount * 0.1f) * rateScale;
        const F step = s * s * s * s * s * s * 10000.0f + 0.0001f;

        F down = current - step;
        down = select (target > down, target, down);
        F up = current + step;
        up = select (up > target, target, up);
        current = select (current > target, down, select (current < target, up, target));
        return current;
    }
};
