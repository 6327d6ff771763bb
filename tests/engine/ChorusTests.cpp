/*
 * Tests Chorus: the lengths of its delay rings at several sample rates, that it leaves the signal
 * bit-exact when both units are off, and that each combination of units makes a mono input differ
 * between channels without adding a DC offset.
 */
#include "Chorus.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (Chorus, RingLengthsFollowTheRate)
{
    Chorus chorus (44100.0f);
    EXPECT_EQ (chorus.getLine (0).getLength(), 572);
    EXPECT_EQ (chorus.getLine (2).getLength(), 616);
    chorus.setSampleRate (192000.0f);
    EXPECT_EQ (chorus.getLine (0).getLength(), 2496);
    chorus.setSampleRate (768000.0f);
    EXPECT_EQ (chorus.getLine (3).getLength(), 10752);
    chorus.setSampleRate (100.0f);
    EXPECT_EQ (chorus.getLine (0).getLength(), 2);
}

TEST (Chorus, OffLeavesTheSignalAlone)
{
    Chorus chorus (44100.0f);
    for (int i = 0; i < 1000; ++i)
    {
        float l = std::sin (i * 0.05f), r = l;
        chorus.process (l, r);
        ASSERT_EQ (l, std::sin (i * 0.05f));
        ASSERT_EQ (r, l);
    }
}

TEST (Chorus, EachUnitWidensAMonoInputWithoutLastingOffset)
{
    for (int unit = 1; unit <= 3; ++unit)
    {
        Chorus chorus (44100.0f);
        // The loop index is a bit mask: 1 enables only chorus1, 2 enables only chorus2, and 3
        // enables both.
        chorus.chorus1Enabled = (unit & 1) != 0;
        chorus.chorus2Enabled = (unit & 2) != 0;
        double difference = 0.0, sumL = 0.0;
        const int n = 4 * 44100;
        for (int i = 0; i < n; ++i)
        {
            const float dry = 0.3f + 0.2f * std::sin (i * 0.031f);
            float l = dry, r = dry;
            chorus.process (l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
            // Only the second half is measured, so the first two seconds of start-up are excluded.
            if (i > n / 2)
            {
                difference += std::fabs (l - r);
                sumL += l - dry;
            }
        }
        EXPECT_GT (difference / (n / 2), 0.01) << unit;
        // The mean of l − dry staying below 1e-3 shows that the chorus adds no lasting offset.
        EXPECT_LT (std::fabs (sumL / (n / 2)), 1e-3) << unit;
    }
}
