#pragma once

#include "Lanes.h"

// The sixth-order low-pass that brings the ladder's four sub-samples back to
// the base rate: three direct-form-I biquads in float. L as for Adsr.
template <typename L> struct DecimationFilter
{
    using F = typename L::F;
    using D = typename L::D;

    F memory[3][4] {}; // per biquad: x1, x2, y1, y2

    template <typename Other, typename Visit> KIV_LANE void zip (Other& other, Visit visit)
    {
        _Pragma ("GCC unroll 16") for (int stage = 0; stage < 3; ++stage)
            _Pragma ("GCC unroll 16") for (int m = 0; m < 4; ++m) visit (memory[stage][m], other.memory[stage][m]);
    }

    // The ladder's four sub-samples in; the base-rate sample out.
    KIV_LANE F process (const D (&subSamples)[4])
    {
        F out {};
        _Pragma ("GCC unroll 16") for (int sub = 0; sub < 4; ++sub) out = filter (lanes::convert<F> (subSamples[sub]));
        return out;
    }

private:
    KIV_LANE F filter (F sample)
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
        _Pragma ("GCC unroll 16") for (int stage = 0; stage < 3; ++stage)
        {
            const auto& c = biquads[stage];
            F* m = memory[stage];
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
