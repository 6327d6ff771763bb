#pragma once

#include "Lanes.h"

// The fast approximations for one voice or for several side by side; see FastMath.h.
namespace lanes
{
template <typename F> KIV_LANE F fastExp2 (F x)
{
    // Beyond 2^127 the bit trick overflows into infinity or garbage.
    x = select (x <= 127.0f, x, select (x == x, F {} + 127.0f, F {}));

    const F offset = select (x < 0.0f, F {} + 1.0f, F {});
    const F c = select (x < -126.0f, F {} - 126.0f, x);
    const auto w = truncateToInt (c);
    const F z = (c - convert<F> (w)) + offset;
    F v = ((27.728024f / (4.8425255f - z)) + (c + 121.274055f)) - 1.4901291f * z;
    v = v * 8388608.0f;
    return reinterpret<F> (lowBitsOfTruncation (v));
}

// Parabolic sine on [-pi, pi] with a polynomial correction whose coefficients
// take the sign of x.
template <typename F> KIV_LANE F foldedSine (F x)
{
    const F y = 1.2732395f * x - (0.40528473f * x) * fabs (x);
    const auto negative = signBit (x);
    const F c1 = select (negative, F {} - 0.20363937f, F {} + 0.20363937f);
    const F c2 = select (negative, F {} - 0.015124941f, F {} + 0.015124941f);
    const F c3 = select (negative, F {} + 0.0032225901f, F {} - 0.0032225901f);
    const F q = y * y;
    return ((q * c3 + c2) * q + c1) * q + y * 0.78444487f;
}

template <typename F> KIV_LANE F foldOffset (F a)
{
    const auto k = truncateToInt (a * 0.15915494f);
    const F h = select (a < 0.0f, F {} - 0.5f, F {} + 0.5f);
    return (convert<F> (k) + h) * 6.2831855f;
}

template <typename F> KIV_LANE F fastSin (F a)
{
    return foldedSine (foldOffset (a) - a);
}

template <typename F> KIV_LANE F fastCos (F a)
{
    return foldedSine (select (a <= 1.5707964f, a + 1.5707964f, a - 4.712389f));
}

template <typename F> KIV_LANE F fastTan (F a)
{
    const F x = a - foldOffset (a);
    return foldedSine (x) / fastCos (x);
}
} // namespace lanes
