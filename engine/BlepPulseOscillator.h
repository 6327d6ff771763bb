#pragma once

#include "BlepRings.h"
#include "Lanes.h"

#include <type_traits>

// Band-limited pulse driven by an outside phase: the naive pulse plus a
// band-limited step at each edge. Serves the main pulse and the sub
// oscillator. L as for Adsr; each voice has a ring of its own.
template <typename L> struct BlepPulseOscillator
{
    using F = typename L::F;
    using FMask = typename L::FMask;

    KIV_LANE BlepPulseOscillator()
    {
        if constexpr (! lanes::isSlotArray<F>)
            polarity = lanes::splat<F> (1.0f);
    }

    // +1 after the wrap edge, -1 after the width edge.
    F polarity {};

    template <typename Other, typename Visit> KIV_LANE void zip (Other& other, Visit visit)
    {
        visit (polarity, other.polarity);
    }

    // p is the caller's phase after this sample's increment, before wrapping
    // (so it may be 1 or more on the wrapping sample); f in Hz; w in 0..1.
    // rings holds the rings of the group's voices, from slot 0 on; the first
    // count of them sound.
    KIV_LANE F process (BlepRings& rings, int count, F p, F f, F w, F sampleRate, F inverseSampleRate)
    {
        using namespace lanes;
        const FMask wrapped = p >= 1.0f;
        polarity = select (wrapped, splat<F> (1.0f), polarity);
        const F phase = select (wrapped, p - 1.0f, p);

        // Keep each half of the cycle at least one sample long.
        const F g = 1.0f - 2.0f * f * inverseSampleRate;
        const F width = (1.0f - g) * 0.5f + g * w;

        const FMask falls = phase >= width && polarity == 1.0f;
        polarity = select (falls, splat<F> (-1.0f), polarity);

        // The edges, rare as they are, one voice at a time.
        if (anyLane (wrapped || falls))
        {
            for (int lane = 0; lane < count; ++lane)
            {
                const float laneF = laneOf (f, lane), rate = laneOf (sampleRate, lane);
                if (laneOf (wrapped, lane))
                    rings.addStep (lane, rate / laneF * (laneOf (p, lane) - 1.0f), 1.0f);
                if (laneOf (falls, lane))
                {
                    float d = (laneOf (phase, lane) - laneOf (width, lane)) / (laneF / rate);
                    if (d > 1.0f)
                        d = 1.0f; // the width moved by more than a sample
                    rings.addStep (lane, d, -1.0f);
                }
            }
        }
        return rings.advance<L>() - polarity * 0.5f;
    }
};
