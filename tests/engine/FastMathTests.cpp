/*
 * Tests the fast approximations fastExp2, fastSin, fastCos and fastTan. It pins values they are
 * known to give and bounds their error against the standard library over fixed ranges.
 */
#include "FastMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float pi = 3.14159265358979f;

struct Case
{
    const char* name;
    float (*function) (float);
    float argument;
    float expected;
};

// Values the approximations are known to give, to the last bit where they are exact.
const Case cases[] = {
    { "exp2(0)", fastExp2, 0.0f, 1.0f },
    { "exp2(1)", fastExp2, 1.0f, 2.0f },
    { "exp2(-1)", fastExp2, -1.0f, 0.50001144f },
    { "exp2(0.5)", fastExp2, 0.5f, 1.4142227f },
    { "exp2(-126.5)", fastExp2, -126.5f, 1.1755177e-38f },
    { "exp2(-200)", fastExp2, -200.0f, 1.1755177e-38f },
    { "sin(pi/2)", fastSin, pi / 2.0f, 0.99998641f },
    { "sin(pi)", fastSin, pi, 0.0f },
    { "sin(3pi/2)", fastSin, 3.0f * pi / 2.0f, -0.99998653f },
    { "tan(0.5)", fastTan, 0.5f, 0.54629946f },
    { "tan(1)", fastTan, 1.0f, 1.5574435f },
};
} // namespace

TEST (FastMath, KnownValues)
{
    for (const auto& c : cases)
        EXPECT_NEAR (c.function (c.argument), c.expected, std::fabs (c.expected) * 2e-7f + 1e-7f) << c.name;
}

TEST (FastMath, ErrorBounds)
{
    // exp2 is bounded by relative error over −20 to 20, while sin, cos and tan are bounded by
    // absolute error. tan is checked only from 0 to pi/8.
    for (float x = -20.0f; x <= 20.0f; x += 0.01f)
        ASSERT_LT (std::fabs (fastExp2 (x) / std::exp2 (x) - 1.0f), 7e-5f) << x;
    for (float a = 0.0f; a < 2.0f * pi; a += 0.001f)
        ASSERT_LT (std::fabs (fastSin (a) - std::sin (a)), 4e-5f) << a;
    for (float a = -pi; a <= pi; a += 0.001f)
        ASSERT_LT (std::fabs (fastCos (a) - std::cos (a)), 4e-5f) << a;
    for (float a = 0.0f; a < 0.125f * pi; a += 0.001f)
        ASSERT_LT (std::fabs (fastTan (a) - std::tan (a)), 4e-5f) << a;
}

TEST (FastMath, Exp2StaysFiniteForHugeArguments)
{
    EXPECT_TRUE (std::isfinite (fastExp2 (500.0f)));
    // 500 gives the same value as 127, so large arguments are clamped to a finite ceiling.
    EXPECT_EQ (fastExp2 (500.0f), fastExp2 (127.0f));
}
