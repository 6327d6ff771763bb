#include "FastMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Parabolic sine on [-pi, pi] with a polynomial correction whose odd
// coefficients take the sign of x.
inline float foldedSine (float x)
{
    const float y = 1.2732395f * x - (0.40528473f * x) * std::fabs (x);
    const bool negative = std::signbit (x);
    const float c1 = negative ? -0.20363937f : 0.20363937f;
    const float c2 = negative ? -0.015124941f : 0.015124941f;
    const float c3 = negative ? 0.0032225901f : -0.0032225901f;
    const float q = y * y;
    return ((q * c3 + c2) * q + c1) * q + y * 0.78444487f;
}

inline float foldOffset (float a)
{
    const int k = (int) (a * 0.15915494f);
    const float h = a < 0.0f ? -0.5f : 0.5f;
    return ((float) k + h) * 6.2831855f;
}
} // namespace

float fastExp2 (float x)
{
    // Beyond 2^127 the bit trick overflows into infinity or garbage.
    if (! (x <= 127.0f))
        x = x != x ? 0.0f : 127.0f;

    const float offset = x < 0.0f ? 1.0f : 0.0f;
    const float c = x < -126.0f ? -126.0f : x;
    const int w = (int) c;
    const float z = (c - (float) w) + offset;
    float v = ((27.728024f / (4.8425255f - z)) + (c + 121.274055f)) - 1.4901291f * z;
    v = v * 8388608.0f;

    const auto bits = (std::uint32_t) (std::int64_t) v;
    float result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

float fastSin (float a)
{
    return foldedSine (foldOffset (a) - a);
}

float fastCos (float a)
{
    const float x = a <= 1.5707964f ? a + 1.5707964f : a - 4.712389f;
    return foldedSine (x);
}

float fastTan (float a)
{
    const float x = a - foldOffset (a);
    return foldedSine (x) / fastCos (x);
}
