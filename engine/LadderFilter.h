#pragma once

#include "Lanes.h"

// The four-pole transistor-ladder model at four times the rate, solved without
// a unit delay in its feedback loop, with a saturating gain in front of each
// stage. L as for Adsr.
template <typename L> struct LadderFilter
{
    using D = typename L::D;

    D previousInput {};
    D stages[4] {};

    template <typename Other, typename Visit> KIV_LANE void zip (Other& other, Visit visit)
    {
        visit (previousInput, other.previousInput);
        _Pragma ("GCC unroll 16") for (int i = 0; i < 4; ++i) visit (stages[i], other.stages[i]);
    }

    // The feedback amount and make-up gain of a resonance 0..1.
    struct Feedback
    {
        KIV_LANE explicit Feedback (float r) : k ((double) r * 4.444444444444445), makeUpGain (1.0 + 1.7 * (double) r)
        {
        }

        double k;
        double makeUpGain;
    };

    // One base-rate sample: the input, then three zeros; the fourth stage's
    // output of each sub-sample goes to y.
    KIV_LANE void process (D input, D g, const Feedback& feedback, D (&y)[4])
    {
        _Pragma ("GCC unroll 16") for (int sub = 0; sub < 4; ++sub) y[sub] =
            step (sub == 0 ? input : D {}, g, feedback.k, feedback.makeUpGain);
    }

private:
    // Cheap saturating gain with a small positive-side asymmetry.
    static KIV_LANE D saturation (D v)
    {
        v = lanes::select (v > 0.0, v * 1.08, v);
        const D v2 = v * v;
        return (v2 + 50.0) / (15.0 * v2 + 50.0);
    }

    KIV_LANE D step (D x, D g, double k, double makeUpGain)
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
};
