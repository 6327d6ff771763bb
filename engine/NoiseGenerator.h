#pragma once

#include "Lanes.h"

#include <cstdint>
#include <type_traits>

// Multiplicative congruential generator (seed x 16807 modulo 2^32). Every
// instance starts from 1, so all voices share one noise sequence. L as for Adsr.
template <typename L> struct NoiseGenerator
{
    using F = typename L::F;
    using I = typename L::I;
    using U = typename L::U;

    // Storage for many voices starts each voice's generator through one voice's view.
    KIV_LANE NoiseGenerator()
    {
        if constexpr (! lanes::isSlotArray<U>)
            seed = lanes::splat<U> (1u);
    }

    U seed {};

    template <typename Other, typename Visit> KIV_LANE void zip (Other& other, Visit visit)
    {
        visit (seed, other.seed);
    }

    // Next value as a signed 32-bit integer.
    KIV_LANE I next()
    {
        seed = seed * 16807u;
        return lanes::reinterpret<I> (seed);
    }

    // Next value in [-1, 1).
    KIV_LANE F nextBipolar() { return lanes::convert<F> (next()) * 4.656612873077393e-10f; }

    // Next value with the sign bit cleared, in [0, 1).
    KIV_LANE F nextUnipolar()
    {
        next();
        return lanes::convert<F> (lanes::reinterpret<I> (seed & 0x7fffffffu)) * 4.656612873077393e-10f;
    }
};
