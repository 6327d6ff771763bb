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

        cutoff = drift (cutoff, driftPhase1, driftRate1, 0.4f, 0.0008f, 0.8f, 0.2f);
        cutoff = drift (cutoff, driftPhase2, driftRate2, 0.95f, 0.0016f, 3.8f, 0.02f);

        cutoff = select (cutoff < 0.0f, F {}, cutoff);

        D n = convert<D> (cutoff) / convert<D> (sampleRate);
        n = select (n > 0.99, splat<D> (0.99), n);
        const D g = convert<D> (fastTan (convert<F> (n * 3.141592653589793)));
        // fastTan can dip just below zero near 0, which would make the ladder grow.
        return select (g < 0.0, D {}, g);
    }

private:
    // One slow drift of the cutoff c: its phase moves with the cutoff at its
    // own rate, and each wrap draws a new rate between lowest and lowest + spread.
    KIV_LANE F drift (F c, F& phase, F& rate, float speed, float depth, float spread, float lowest)
    {
        using namespace lanes;
        phase += c * speed * rate / sampleRate;
        const F drifted = fastSin ((phase * 3.1415927f) * 2.0f) * (c * depth) + c;
        const FMask wrapped = phase >= 1.0f;
        rate = select (wrapped, drawDriftSpeed (wrapped) * spread + lowest, rate);
        phase = select (wrapped, phase - 1.0f, phase);
        return drifted;
    }

    // The next draw of the drift generator, taken only where wrapped.
    KIV_LANE F drawDriftSpeed (FMask wrapped)
    {
        NoiseGenerator<L> drawn = noise;
        const F u = drawn.nextUnipolar();
        noise.seed = lanes::select (wrapped, drawn.seed, noise.seed);
        return u;
    }
};
