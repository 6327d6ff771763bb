#pragma once

#include <cstdint>

// Multiplicative congruential generator (seed x 16807 modulo 2^32). Every
// instance starts from 1, so all voices share one noise sequence.
class NoiseGenerator
{
public:
    // Next value as a signed 32-bit integer.
    std::int32_t next()
    {
        seed *= 16807u;
        return (std::int32_t) seed;
    }

    // Next value in [-1, 1).
    float nextBipolar() { return (float) next() * 4.656612873077393e-10f; }

    // Next value with the sign bit cleared, in [0, 1).
    float nextUnipolar() { return (float) (std::int32_t) (next() & 0x7fffffff) * 4.656612873077393e-10f; }

private:
    std::uint32_t seed = 1;
};
