/*
 * Checks the band-limited step table against fixed anchor values, and checks that a step's ring
 * replays that table interpolated at the step's sub-sample offset. It also checks how the pulse
 * and saw oscillators built on these rings behave around their edges, and fixes the noise
 * generator's first outputs. The Pulse and Saw helpers each own one ring and render one sample per
 * call at 44.1 kHz. The caller advances the phase and, where a test wraps it, wraps it after the
 * call.
 */
#include "BlepPulseOscillator.h"
#include "BlepRings.h"
#include "BlepSawOscillator.h"
#include "BlepTable.h"
#include "NoiseGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One voice's oscillator at 44.1 kHz, with its ring.
struct Pulse
{
    // Renders one sample for one lane. The sample rate and its reciprocal are both passed, and osc
    // and rings persist between calls, so one Pulse must be fed consecutive samples.
    float process (float phase, float f, float width)
    {
        return osc.process (rings, 1, phase, f, width, 44100.0f, 1.0f / 44100.0f);
    }

    BlepPulseOscillator<lanes::Scalar> osc;
    BlepRings rings;
};

struct Saw
{
    // process is called as a static member, so within this helper the ring is the only state
    // carried from sample to sample.
    float process (float phase, float inc, float f)
    {
        return BlepSawOscillator<lanes::Scalar>::process (rings, 1, phase, inc, f, 44100.0f);
    }

    BlepRings rings;
};
} // namespace

// The table starts at 0, dips to about −0.088 before its centre, is near 0.5 at index 2048,
// overshoots to about 1.088 after it and ends at 1.
TEST (BlepTable, StepAnchors)
{
    const float* t = BlepTable::get();
    const std::pair<int, float> anchors[] = { { 0, 0.0f },        { 1920, -0.0879f }, { 2048, 0.5039f },
                                              { 2176, 1.0879f },  { 2304, 0.9545f },  { 4095, 1.0f },
                                              { 1919, -0.0879f }, { 2175, 1.0879f } };
    for (const auto& [index, value] : anchors)
        EXPECT_NEAR (t[index], value, 1e-4f) << index;
    // Checked exactly rather than within a tolerance, so 1 − t at the table's end, as used for
    // ring samples, is exactly zero.
    EXPECT_EQ (t[4095], 1.0f);
}

// Each sample of a step's ring is the table interpolated at the step's offset,
// one table entry per 128; at the largest offsets the last sample falls off
// the table and stays 0.
TEST (BlepRings, StepFollowsTheTable)
{
    const float* t = BlepTable::get();
    for (float d : { 0.0f, 0.3f, 0.5f, 126.5f / 128.0f, 127.0f / 128.0f, 127.75f / 128.0f, 1.0f })
    {
        BlepRings rings;
        rings.addStep (0, d, 1.0f);
        // Worked example: d = 0.3 gives position 38.4, j = 38 and fraction ≈ 0.4, so sample 1
        // interpolates table entries 166 and 167.
        const float position = d * 128.0f;
        const int j = (int) position;
        const float fraction = std::fmod (position, 1.0f);
        for (int i = 1; i < BlepTable::ringLength; ++i)
        {
            const int k = j + 128 * i;
            const float expected = k + 1 < BlepTable::length ? 1.0f - (t[k] + (t[k + 1] - t[k]) * fraction) : 0.0f;
            // EXPECT_EQ demands bit-identical floats, so the ring must interpolate with this same
            // formula and operation order.
            EXPECT_EQ (rings.advance<lanes::Scalar>(), expected) << d << " sample " << i;
        }
    }
}

// The table's midpoint is entry 2048, and at 128 entries per sample that is 16 samples in, so the
// audible rise comes about 16 samples after the phase crosses the width.
TEST (BlepPulseOscillator, FreshOscillatorRisesSixteenSamplesAfterItsEdge)
{
    Pulse osc;
    const float f = 441.0f, inc = f / 44100.0f;
    float phase = 0.0f;
    // The first sample lies in the low half of the cycle, so it reads −0.5 with no ring pending.
    EXPECT_EQ (osc.process (phase += inc, f, 0.5f), -0.5f);

    int samplesAfterEdge = -1;
    float out = 0.0f;
    while (samplesAfterEdge < 40)
    {
        phase += inc;
        out = osc.process (phase, f, 0.5f);
        // Counting starts on the sample where the phase first reaches 0.5: at inc 0.01 that is
        // about 50 samples in. Samples after it are counted up to 40.
        if (samplesAfterEdge >= 0)
            ++samplesAfterEdge;
        else if (phase >= 0.5f)
            samplesAfterEdge = 0;
        if (samplesAfterEdge == 12)
        {
            EXPECT_LT (out, 0.0f);
        }
        if (samplesAfterEdge == 20)
        {
            EXPECT_GT (out, 0.4f);
        }
    }
    // By 40 samples after the edge the ring has run out and only the settled +0.5 level remains.
    EXPECT_NEAR (out, 0.5f, 1e-6f);
}

TEST (BlepPulseOscillator, WidthKeepsBothPartsOfTheCycle)
{
    // Width 0 and 1 still leave each part of the cycle at least one sample long.
    for (float width : { 0.0f, 1.0f })
    {
        Pulse osc;
        const float f = 1000.0f, inc = f / 44100.0f;
        float phase = 0.0f, low = 0.0f, high = 0.0f;
        // One second at 1000 Hz gives about 1000 cycles; each output is counted low if negative
        // and high otherwise, so zero counts as high.
        for (int i = 0; i < 44100; ++i)
        {
            phase += inc;
            const float out = osc.process (phase, f, width);
            if (phase >= 1.0f)
                phase -= 1.0f;
            (out < 0.0f ? low : high) += 1.0f;
        }
        EXPECT_GT (low, 0.0f) << width;
        EXPECT_GT (high, 0.0f) << width;
    }
}

TEST (BlepSawOscillator, RampsAtTheFrequencyWithBandLimitedDrops)
{
    // At 100 Hz and one second, the ramp wraps about 100 times. Each wrap shows as a fall from
    // above zero to zero or below.
    Saw osc;
    const float f = 100.0f, inc = f / 44100.0f;
    float phase = 0.0f, minimum = 0.0f, maximum = 0.0f, previous = 0.0f;
    int drops = 0;
    for (int i = 0; i < 44100; ++i)
    {
        phase += inc;
        const float out = osc.process (phase, inc, f);
        if (phase >= 1.0f)
            phase -= 1.0f;
        // The first 65 samples are left out of the extremes and the drop count, so only steady
        // cycles are measured.
        if (i > 64)
        {
            minimum = std::min (minimum, out);
            maximum = std::max (maximum, out);
            if (previous > 0.0f && out <= 0.0f)
                ++drops;
        }
        previous = out;
    }
    // A tolerance of one allows for a drop falling just inside or outside the measured window.
    EXPECT_NEAR (drops, 100, 1);
    // The table's overshoot, about 8.8 % of the jump, on both sides.
    EXPECT_NEAR (maximum, 0.5f + 0.088f, 0.01f);
    EXPECT_NEAR (minimum, -0.5f - 0.088f, 0.01f);
}

TEST (NoiseGenerator, SequenceFromSeedOne)
{
    NoiseGenerator<lanes::Scalar> noise;
    EXPECT_EQ (noise.next(), 16807);
    EXPECT_EQ (noise.next(), 282475249);
    // The cast makes the expected value the same signed 32-bit type as next() returns.
    EXPECT_EQ (noise.next(), (std::int32_t) 1622647863);
    NoiseGenerator<lanes::Scalar> unipolar;
    // A fresh generator's first unipolar value is its first raw output, 16807, scaled by 1/2^31.
    EXPECT_FLOAT_EQ (unipolar.nextUnipolar(), 16807.0f / 2147483648.0f);
}
