#pragma once

#include "FastMathLanes.h"
#include "NoiseGenerator.h"

// The ladder's cutoff at four times the rate, with its two slow random-rate
// drifts that follow the cutoff, turned into the ladder's prewarped
// coefficient once per base sample. L as for Adsr.
template <typename L> struct CutoffDrift
{
    using F = typename L::F;
    using D = typename L::D;
    using FMask = typename L::FMask;

    static constexpr float oversampling = 4.0f;

    KIV_LANE CutoffDrift()
    {
        if constexpr (! lanes::isSlotArray<F>)
        {
            driftRate1 = driftRate2 = lanes::splat<F> (1.0f);
            driftPhase2 = lanes::splat<F> (0.1f);
        }
    }

    F sampleRate {};
    F maxCutoff {};
    F driftRate1 {};
    F driftRate2 {};
    F driftPhase1 {};
    F driftPhase2 {};
    NoiseGenerator<L> noise; // draws new drift speeds

    template <typename Other, typename Visit> KIV_LANE void zip (Other& other, Visit visit)
    {
        visit (sampleRate, other.sampleRate);
        visit (maxCutoff, other.maxCutoff);
        visit (driftRate1, other.driftRate1);
        visit (driftRate2, other.driftRate2);
        visit (driftPhase1, other.driftPhase1);
        visit (driftPhase2, other.driftPhase2);
        noise.zip (other.noise, visit);
    }

    void setSampleRate (F rate)
    {
        sampleRate = rate;
        maxCutoff = (rate * 0.5f - 2000.0f) / oversampling;
    }

    // The ladder's coefficient g for a cutoff in panel units (1/180 per semitone).
    KIV_LANE D coefficient (F cutoffIn)
    {
        using namespace lanes;
        F cutoff = fastExp2 (((cutoffIn * 180.0f - 8.8f) - 57.0f) / 12.0f) * 440.0f / oversampling;
        cutoff = select (cutoff < 0.0f, F {}, cutoff);
        cutoff = select (cutoff > maxCutoff, maxCutoff, cutoff);

        const F c1 = cutoff;
        driftPhase1 += c1 * 0.4f * driftRate1 / sampleRate;
        cutoff = fastSin ((driftPhase1 * 3.1415927f) * 2.0f) * (c1 * 0.0008f) + c1;
        const FMask wrapped1 = driftPhase1 >= 1.0f;
        driftRate1 = select (wrapped1, drawDriftSpeed (wrapped1) * 0.8f + 0.2f, driftRate1);
        driftPhase1 = select (wrapped1, driftPhase1 - 1.0f, driftPhase1);

        const F c2 = cutoff;
        driftPhase2 += c2 * 0.95f * driftRate2 / sampleRate;
        cutoff = fastSin ((driftPhase2 * 3.1415927f) * 2.0f) * (c2 * 0.0016f) + c2;
        const FMask wrapped2 = driftPhase2 >= 1.0f;
        driftRate2 = select (wrapped2, drawDriftSpeed (wrapped2) * 3.8f + 0.02f, driftRate2);
        driftPhase2 = select (wrapped2, driftPhase2 - 1.0f, driftPhase2);

        cutoff = select (cutoff < 0.0f, F {}, cutoff);

        D n = convert<D> (cutoff) / convert<D> (sampleRate);
        n = select (n > 0.99, splat<D> (0.99), n);
        const D g = convert<D> (fastTan (convert<F> (n * 3.141592653589793)));
        // fastTan can dip just below zero near 0, which would make the ladder grow.
        return select (g < 0.0, D {}, g);
    }

private:
    // The next draw of the drift generator, taken only where wrapped.
    KIV_LANE F drawDriftSpeed (FMask wrapped)
    {
        NoiseGenerator<L> drawn = noise;
        const F u = drawn.nextUnipolar();
        noise.seed = lanes::select (wrapped, drawn.seed, noise.seed);
        return u;
    }
};
