#include "Vcf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
float settle (Vcf& vcf, float input, float cutoff, float resonance, int samples)
{
    float out = 0.0f;
    for (int i = 0; i < samples; ++i)
    {
        float x = input;
        out = vcf.process (x, cutoff, resonance);
    }
    return out;
}
} // namespace

TEST (Vcf, PassBandIsAQuarterOfTheInput)
{
    for (float cutoff : { 0.5f, 0.8f, 1.0f })
    {
        Vcf vcf (44100.0f);
        EXPECT_NEAR (settle (vcf, 0.1f, cutoff, 0.0f, 20000), 0.0247f, 0.0002f) << cutoff;
    }
}

TEST (Vcf, FullResonanceOscillatesFromItsStartValue)
{
    Vcf ringing (44100.0f);
    ringing.reset (0.2);
    float peak = 0.0f;
    for (int i = 0; i < 44100; ++i)
    {
        float x = 0.0f;
        peak = std::max (peak, std::fabs (ringing.process (x, 0.5f, 1.0f)));
    }
    EXPECT_GT (peak, 0.01f);

    Vcf quiet (44100.0f);
    EXPECT_EQ (settle (quiet, 0.0f, 0.5f, 0.999f, 44100), 0.0f);
}

TEST (Vcf, HalfWavesSaturateDifferently)
{
    Vcf positive (44100.0f), negative (44100.0f);
    const float up = settle (positive, 4.0f, 0.6f, 0.0f, 4000);
    const float down = settle (negative, -4.0f, 0.6f, 0.0f, 4000);
    EXPECT_NE (up, -down);
}
