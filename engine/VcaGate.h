#pragma once

#include "Lanes.h"

// The amplifier gate of a voice: a 1/700 s rise and a 1/640 s fall. L as for Adsr.
template <typename L> struct VcaGate
{
    using F = typename L::F;
    using FMask = typename L::FMask;

    F riseStep {};
    F fallStep {};
    F level {};
    F open {};

    template <typename Other, typename Visit> KIV_LANE void zip (Other& other, Visit visit)
    {
        visit (riseStep, other.riseStep);
        visit (fallStep, other.fallStep);
        visit (level, other.level);
        visit (open, other.open);
    }

    void setSampleRate (F sampleRate)
    {
        riseStep = 700.0f / sampleRate;
        fallStep = 640.0f / sampleRate;
    }

    // Silent: closed and fallen to nothing.
    KIV_LANE FMask isSilent() const { return open == 0.0f && ! (level > 0.0f); }

    // In envelope mode the gate is open while the envelope runs and then
    // falls; in gate mode it rises while the voice is held and falls after.
    KIV_LANE void update (bool envelopeMode, FMask envelopeRunning, FMask held)
    {
        using namespace lanes;
        const FMask opened = envelopeMode ? envelopeRunning : held;
        open = select (opened, splat<F> (1.0f), F {});

        F fallen = level - fallStep;
        fallen = select (fallen < 0.0f, F {}, fallen);
        F risen = splat<F> (1.0f);
        if (! envelopeMode)
        {
            risen = level + riseStep;
            risen = select (risen > 1.0f, splat<F> (1.0f), risen);
        }
        level = select (opened, risen, fallen);
    }
};
