#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Lane types for computing several voices side by side. A lane performs exactly
// the IEEE operations the one-voice code performs, in the same order, so every
// lane's result is bit for bit the scalar result: the compiler is never allowed
// to reorder, fuse or approximate (no fast-math, no contraction).
namespace lanes
{
using F4 = float __attribute__ ((vector_size (16)));
using D4 = double __attribute__ ((vector_size (32)));
using I4 = std::int32_t __attribute__ ((vector_size (16)));
using U4 = std::uint32_t __attribute__ ((vector_size (16)));
using L4 = std::int64_t __attribute__ ((vector_size (32)));
using F8 = float __attribute__ ((vector_size (32)));
using D8 = double __attribute__ ((vector_size (64)));
using I8 = std::int32_t __attribute__ ((vector_size (32)));
using U8 = std::uint32_t __attribute__ ((vector_size (32)));
using L8 = std::int64_t __attribute__ ((vector_size (64)));

// One voice at a time.
struct Scalar
{
    static constexpr int width = 1;
    using F = float;
    using D = double;
    using I = std::int32_t;
    using U = std::uint32_t;
};

// Four voices at a time.
struct Vec4
{
    static constexpr int width = 4;
    using F = F4;
    using D = D4;
    using I = I4;
    using U = U4;
};

// Eight voices at a time.
struct Vec8
{
    static constexpr int width = 8;
    using F = F8;
    using D = D8;
    using I = I8;
    using U = U8;
};

#define KIV_LANE inline __attribute__ ((always_inline))

// Conditional choice per lane: m is a comparison result.
template <typename M, typename T> KIV_LANE T select (M m, T a, T b)
{
    return m ? a : b;
}

KIV_LANE std::int32_t truncateToInt (float x)
{
    return (std::int32_t) x;
}
KIV_LANE I4 truncateToInt (F4 x)
{
    return __builtin_convertvector(x, I4);
}
KIV_LANE I8 truncateToInt (F8 x)
{
    return __builtin_convertvector(x, I8);
}

KIV_LANE float toFloat (std::int32_t x)
{
    return (float) x;
}
KIV_LANE F4 toFloat (I4 x)
{
    return __builtin_convertvector(x, F4);
}
KIV_LANE F8 toFloat (I8 x)
{
    return __builtin_convertvector(x, F8);
}
KIV_LANE float toFloat (double x)
{
    return (float) x;
}
KIV_LANE F4 toFloat (D4 x)
{
    return __builtin_convertvector(x, F4);
}
KIV_LANE F8 toFloat (D8 x)
{
    return __builtin_convertvector(x, F8);
}

KIV_LANE double toDouble (float x)
{
    return (double) x;
}
KIV_LANE D4 toDouble (F4 x)
{
    return __builtin_convertvector(x, D4);
}
KIV_LANE D8 toDouble (F8 x)
{
    return __builtin_convertvector(x, D8);
}

KIV_LANE float fabs (float x)
{
    return std::fabs (x);
}
KIV_LANE F4 fabs (F4 x)
{
    return (F4) ((I4) x & 0x7fffffff);
}
KIV_LANE F8 fabs (F8 x)
{
    return (F8) ((I8) x & 0x7fffffff);
}

// True where the sign bit is set (so -0 counts as negative).
KIV_LANE bool signBit (float x)
{
    return std::signbit (x);
}
KIV_LANE I4 signBit (F4 x)
{
    return (I4) x < 0;
}
KIV_LANE I8 signBit (F8 x)
{
    return (I8) x < 0;
}

KIV_LANE std::uint32_t asUnsigned (std::int32_t x)
{
    return (std::uint32_t) x;
}
KIV_LANE U4 asUnsigned (I4 x)
{
    return (U4) x;
}
KIV_LANE U8 asUnsigned (I8 x)
{
    return (U8) x;
}
KIV_LANE std::int32_t asSigned (std::uint32_t x)
{
    return (std::int32_t) x;
}
KIV_LANE I4 asSigned (U4 x)
{
    return (I4) x;
}
KIV_LANE I8 asSigned (U8 x)
{
    return (I8) x;
}

KIV_LANE float bitsToFloat (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}
KIV_LANE F4 bitsToFloat (U4 bits)
{
    return (F4) bits;
}
KIV_LANE F8 bitsToFloat (U8 bits)
{
    return (F8) bits;
}

// The low 32 bits of a float truncated toward zero. The one-voice form goes
// through a 64-bit integer; the lanes may use 32 bits because every value
// they see lies below 2^31, where both give the same bits.
KIV_LANE std::uint32_t lowBitsOfTruncation (float x)
{
    return (std::uint32_t) (std::int64_t) x;
}
KIV_LANE U4 lowBitsOfTruncation (F4 x)
{
    return (U4) __builtin_convertvector(x, I4);
}
KIV_LANE U8 lowBitsOfTruncation (F8 x)
{
    return (U8) __builtin_convertvector(x, I8);
}

// Loads a lane value (one element or a vector) from consecutive elements.
template <typename T, typename E> KIV_LANE T load (const E* p)
{
    T v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

// A float-lane condition as a double-lane condition.
KIV_LANE bool widen (bool m)
{
    return m;
}
KIV_LANE L4 widen (I4 m)
{
    return __builtin_convertvector(m, L4);
}
KIV_LANE L8 widen (I8 m)
{
    return __builtin_convertvector(m, L8);
}

template <typename E, typename T> KIV_LANE void store (E* p, T v)
{
    static_assert (sizeof (T) % sizeof (E) == 0);
    std::memcpy (p, &v, sizeof (v));
}
} // namespace lanes
