#pragma once

#include "FastMathLanes.h"
#include "NoiseGenerator.h"

#include <type_traits>

// A voice's low-pass filter: a four-pole ladder at four times the sample rate
// (zero stuffing), with two slow cutoff drifts, followed by the decimation
// low-pass. L as for Adsr.
template <typename L> struct Vcf
{
    using F = typename L::F;
    using D = typename L::D;
    using FMask = typename L::FMask;

    static constexpr float oversampling = 4.0f;

    Vcf()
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
    D previousInput {};
    D stages[4] {};
    F decimator[3][4] {}; // per biquad: x1, x2, y1, y2

    template <typename Other, typename Visit> void zip (Other& other, Visit visit)
    {
        visit (sampleRate, other.sampleRate);
        visit (maxCutoff, other.maxCutoff);
        visit (driftRate1, other.driftRate1);
        visit (driftRate2, other.driftRate2);
        visit (driftPhase1, other.driftPhase1);
        visit (driftPhase2, other.driftPhase2);
        noise.zip (other.noise, visit);
        visit (previousInput, other.previousInput);
        for (int i = 0; i < 4; ++i)
            visit (stages[i], other.stages[i]);
        for (int stage = 0; stage < 3; ++stage)
            for (int m = 0; m < 4; ++m)
                visit (decimator[stage][m], other.decimator[stage][m]);
    }

    // The new rate clears the stages and decimation memories; the previous
    // input and the drifts carry on.
    void setSampleRate (F rate)
    {
        sampleRate = rate;
        maxCutoff = (rate * 0.5f - 2000.0f) / oversampling;
        reset (D {});
    }

    // Starts the ladder stages at the given value and clears the decimator.
    void reset (D stageValue)
    {
        for (auto& stage : stages)
            stage = stageValue;
        for (auto& stage : decimator)
            for (auto& memory : stage)
                memory = F {};
    }

    // One base-rate sample: filters input with cutoff (panel units, 1/180 per
    // semitone) and resonance 0..1.
    KIV_LANE F process (F input, F cutoffIn, float r)
    {
        using namespace lanes;

        // Cutoff, drifts and coefficients, once per base sample.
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
        D g = convert<D> (fastTan (convert<F> (n * 3.141592653589793)));
        // fastTan can dip just below zero near 0, which would make the ladder grow.
        g = select (g < 0.0, D {}, g);
        const double k = (double) r * 4.444444444444445;
        const double makeUpGain = 1.0 + 1.7 * (double) r;

        // The ladder at four times the rate: the input, then three zeros.
        const D x0 = convert<D> (input);
        D y3[4];
        for (int sub = 0; sub < 4; ++sub)
            y3[sub] = ladderStep (sub == 0 ? x0 : D {}, g, k, makeUpGain);

        F result {};
        for (int sub = 0; sub < 4; ++sub)
            result = decimate (convert<F> (y3[sub]));
        return result;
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

    // Cheap saturating gain with a small positive-side asymmetry.
    static KIV_LANE D saturation (D v)
    {
        v = lanes::select (v > 0.0, v * 1.08, v);
        const D v2 = v * v;
        return (v2 + 50.0) / (15.0 * v2 + 50.0);
    }

    // One sub-sample of the ladder, solved for its feedback; returns the fourth stage.
    KIV_LANE D ladderStep (D x, D g, double k, double makeUpGain)
    {
        D& s0 = stages[0];
        D& s1 = stages[1];
        D& s2 = stages[2];
        D& s3 = stages[3];

        const D u0 = (x + previousInput) * 0.5 - k * s3;
        previousInput = x;

        const D t0 = saturation (u0);
        const D t1 = saturation (2.7 * s0);
        const D t2 = saturation (0.3703703703703704 * s1);
        const D t3 = saturation (1.5 * s2);
        const D t4 = saturation (0.6666666666666667 * s3);

        const D a0 = 1.0 / (1.0 + g * t1);
        const D a1 = 1.0 / (1.0 + g * t2);
        const D a2 = 1.0 / (1.0 + g * t3);
        const D a3 = 1.0 / (1.0 + g * t4);

        const D f3 = g * t3 * a3;
        const D f2 = g * t2 * a2 * f3;
        const D f1 = g * t1 * a1 * f2;
        const D f0 = g * t0 * a0 * f1;

        const D y3 = (a3 * s3 + f3 * a2 * s2 + f2 * a1 * s1 + f1 * a0 * s0 + f0 * x) / (1.0 + k * f0);
        const D xx = t0 * (makeUpGain * x - k * y3);
        const D y0 = t1 * a0 * (s0 + g * xx);
        const D y1 = t2 * a1 * (s1 + g * y0);
        const D y2 = t3 * a2 * (s2 + g * y1);

        s0 += 2.0 * g * (xx - y0);
        s1 += 2.0 * g * (y0 - y1);
        s2 += 2.0 * g * (y1 - y2);
        s3 += 2.0 * g * (y2 - t4 * y3);
        return y3;
    }

    // Decimation low-pass: three direct-form-I biquads in float.
    KIV_LANE F decimate (F sample)
    {
        struct Biquad
        {
            float b0, b1, b2, a1, a2;
        };
        static constexpr Biquad biquads[3] = {
            { 0.14321405f, -0.08546087f, 0.14321405f, 1.3251559f, -0.8829918f },
            { 0.14321405f, -0.009697184f, 0.14321405f, 1.3053852f, -0.6577698f },
            { 0.14321405f, 0.20947069f, 0.14321405f, 1.338653f, -0.4805759f },
        };
        for (int stage = 0; stage < 3; ++stage)
        {
            const auto& c = biquads[stage];
            F* m = decimator[stage];
            const F y = c.b0 * sample + c.b1 * m[0] + c.b2 * m[1] + c.a1 * m[2] + c.a2 * m[3];
            m[1] = m[0];
            m[0] = sample;
            m[3] = m[2];
            m[2] = y;
            sample = y;
        }
        return sample;
    }
};
