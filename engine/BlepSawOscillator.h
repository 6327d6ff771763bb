#pragma once

#include "BlepRings.h"
#include "Lanes.h"

// Band-limited rising sawtooth driven by an outside phase; its only state is
// its rings. L as for Adsr.
template <typename L> struct BlepSawOscillator
{
    using F = typename L::F;
    using FMask = typename L::FMask;

    // p as for the pulse; inc = f / sampleRate; rings as for the pulse.
    static KIV_LANE F process (BlepRings& rings, int count, F p, F inc, F f, F sampleRate)
    {
        using namespace lanes;
        const FMask wrapped = p >= 1.0f;
        const F phase = select (wrapped, p - 1.0f, p);

        if (anyLane (wrapped))
            for (int lane = 0; lane < count; ++lane)
                if (laneOf (wrapped, lane))
                    rings.addStep (lane, laneOf (sampleRate, lane) / laneOf (f, lane) * (laneOf (p, lane) - 1.0f),
                                   1.0f);

        // The ramp is taken 16 increments back to line up with the delayed step.
        return rings.advance<L>() + phase - 0.5f - 32.0f * inc * 0.5f;
    }
};
