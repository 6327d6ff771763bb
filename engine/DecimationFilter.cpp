/*
 * Runs each sample through three biquads in series, each fed the previous one's output, keeping
 * two past inputs and two past outputs per stage; clear zeroes that history.
 */
#include "DecimationFilter.h"

namespace
{
struct Coefficients
{
    float b0, b1, b2, a1, a2;
};

constexpr Coefficients coefficients[3] = {
    { 0.14321405f, -0.08546087f, 0.14321405f, 1.3251559f, -0.8829918f },
    { 0.14321405f, -0.009697184f, 0.14321405f, 1.3053852f, -0.6577698f },
    { 0.14321405f, 0.20947069f, 0.14321405f, 1.338653f, -0.4805759f },
};
} // namespace

float DecimationFilter::process (float x)
{
    for (int i = 0; i < 3; ++i)
    {
        auto& s = stages[i];
        const auto& c = coefficients[i];
        // The feedback terms are added, so a1 and a2 already carry their sign.
        const float y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 + c.a1 * s.y1 + c.a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        x = y;
    }
    return x;
}

void DecimationFilter::clear()
{
    for (auto& s : stages)
        s = Stage {};
}
