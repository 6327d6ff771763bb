/*
 * Tests the LFO on its own and inside a SynthEngine. It covers the raw wave values,
 * sample-and-hold steps, the rate parameter mapped to Hz and to note-value text, delay and
 * fade-in, manual trigger gating, polarity inversion, and when note-ons restart the delay. The
 * last test checks that processBlock on a silent engine leaves the LFO in exactly the state that
 * per-sample processing reaches. The fixture owns one engine: P exposes its parameter array, and
 * tick renders silent samples.
 */
#include "LfoModule.h"
#include "MidiOutBuffer.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct LfoFixture : public ::testing::Test
{
    float* P() { return engine.params->parameters; }
    LfoModule& lfo() { return *engine.lfoModule; }

    void tick (int samples)
    {
        for (int i = 0; i < samples; ++i)
        {
            float l = 0.0f, r = 0.0f;
            engine.processSample (l, r);
        }
    }

    MidiOutBuffer out;
    SynthEngine engine { 44100.0f, &out };
};
} // namespace

TEST_F (LfoFixture, WaveShapes)
{
    // Raw (unsmoothed) wave values a quarter and three quarters into the cycle.
    struct Case
    {
        int wave;
        double quarter, threeQuarters;
    };
    // Waves 0, 1 and 3 read +1 at a quarter and −1 at three quarters of the cycle. Wave 2 reads
    // −0.5 and +0.5.
    const Case cases[] = { { 0, 1.0, -1.0 }, { 1, 1.0, -1.0 }, { 2, -0.5, 0.5 }, { 3, 1.0, -1.0 } };
    for (const auto& c : cases)
    {
        Lfo l (44100.0f);
        l.setRate (0.0);
        // With the rate at zero, the phase set by resetPhase stays put for the tick, on a scale
        // where 64/255 and 192/255 are the quarter points.
        l.resetPhase (64.0 / 255.0);
        l.tick (c.wave);
        EXPECT_NEAR (l.value, c.quarter, 0.02) << c.wave;
        l.resetPhase (192.0 / 255.0);
        l.tick (c.wave);
        EXPECT_NEAR (l.value, c.threeQuarters, 0.02) << c.wave;
    }
}

TEST_F (LfoFixture, RandomStepsChangeOnlyOnWrapOrRestart)
{
    Lfo l (44100.0f);
    l.setRate (100.0);
    float level = l.sampleAndHoldValue;
    int changes = 0, wraps = 0;
    for (int i = 0; i < 4410; ++i)
    {
        l.tick (4);
        wraps += l.wrapped ? 1 : 0;
        if (l.sampleAndHoldValue != level)
        {
            ++changes;
            EXPECT_TRUE (l.wrapped);
            level = l.sampleAndHoldValue;
        }
    }
    EXPECT_NEAR (wraps, 10, 1);
    // Every change of the held value must fall on a wrapped tick. Allowing one fewer change than
    // wraps tolerates a wrap whose new value is not counted as a change.
    EXPECT_GE (changes, wraps - 1);
}

TEST_F (LfoFixture, RatesAndTexts)
{
    struct Case
    {
        float rate, trigger;
        double hz;
        const char* text;
    };
    // With trigger at 1 or 0.5, the rate is free Hz from 0.001 to 20. With trigger at 0, it is a
    // note value: 1/16 is 8 Hz, its triplet is 8 × 1.5 = 12 Hz, and its dotted form is 8 × 4/3 ≈
    // 10.67 Hz.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.001, "0.00" },      { 1.0f, 1.0f, 20.0, "20.00" },
        { 1.0f, 0.5f, 20.0, "20.00" },      { 0.0f, 0.0f, 8.0, "1/16" },
        { 0.4f, 0.0f, 0.25, "2/1" },        { 1.0f, 0.0f, 1.0 * 1.33333333, "1/2." },
        { 0.5f, 0.0f, 8.0 * 1.5, "1/16T" }, { 0.8f, 0.0f, 8.0 * 1.33333333, "1/16." },
    };
    for (const auto& c : cases)
    {
        P()[lforate] = c.rate;
        P()[lfotriggermode] = c.trigger;
        lfo().updateRate();
        EXPECT_NEAR (lfo().rate, c.hz, c.hz * 1e-5) << c.rate << " " << c.trigger;
        EXPECT_EQ (lfo().getRateText(), c.text);
    }
}

TEST_F (LfoFixture, DelayFadeIn)
{
    // With no delay, the fade is already fully open after one sample.
    P()[lfodelaytime] = 0.0f;
    tick (1);
    EXPECT_EQ (lfo().fade, 1.0f);

    // Full delay: two seconds of nothing, then a 3.125-second fade.
    P()[lfodelaytime] = 1.0f;
    engine.params->lfoDelay = 1.0f;
    lfo().restartDelay();
    tick (2 * 44100 - 10);
    EXPECT_EQ (lfo().fade, 0.0f);
    // Ten samples before two seconds the fade is still 0. Three seconds later it is between 0.9
    // and 1, and 0.2 s after that it is exactly 1.
    tick (20 + (int) (3.0 * 44100));
    EXPECT_GT (lfo().fade, 0.9f);
    EXPECT_LT (lfo().fade, 1.0f);
    tick ((int) (0.2 * 44100));
    EXPECT_EQ (lfo().fade, 1.0f);
}

// The counter keeps the time since the restart: a delay raised during the
// fade holds it only until that time has passed, and a note held for more
// than 2^31 samples keeps the counter at its largest value.
TEST_F (LfoFixture, DelayCountsTheTimeSinceTheRestart)
{
    P()[lfodelaytime] = 0.5f;
    engine.params->lfoDelay = 0.25f; // half a second
    lfo().restartDelay();
    tick (44100);
    const float halfway = lfo().fade;
    EXPECT_GT (halfway, 0.4f);

    // A delay still shorter than the time since the restart: the fade goes on.
    engine.params->lfoDelay = 0.4f;
    // The delay in seconds is twice lfoDelay, so 0.4 gives 0.8 s. About a second has already
    // passed since the restart, so the fade keeps rising.
    tick (100);
    EXPECT_GT (lfo().fade, halfway);

    // A longer one holds it until the counter passes the new delay of two seconds.
    engine.params->lfoDelay = 1.0f;
    const float held = lfo().fade;
    // The counter is at 44200 samples, and 44100 − 200 more brings it to 88100, still under the
    // 88200 samples of two seconds. The next 200 samples cross that line, and the fade moves
    // again.
    tick (44100 - 200);
    EXPECT_EQ (lfo().fade, held);
    tick (200);
    EXPECT_GT (lfo().fade, held);

    engine.params->lfoDelay = 1.0e9f;
    lfo().restartDelay();
    // Ticking from one below INT_MAX stops the counter at INT_MAX instead of wrapping. A delay of
    // 1e9 is never reached, so the fade stays 0.
    lfo().fadeCounter = std::numeric_limits<int>::max() - 1;
    tick (3);
    EXPECT_EQ (lfo().fadeCounter, std::numeric_limits<int>::max());
    EXPECT_EQ (lfo().fade, 0.0f);
}

TEST_F (LfoFixture, ManualTriggerGatesTheOutput)
{
    // With manual mode on and the trigger parameter at 0, the output holds at 0. Setting the
    // trigger to 1 lets it move.
    P()[lfomanualtriggerenabled] = 1.0f;
    P()[lforate] = 1.0f;
    lfo().updateRate();
    tick (1000);
    EXPECT_EQ (engine.params->lfoValue, 0.0f);
    P()[lfomanualtrigger] = 1.0f;
    tick (1000);
    EXPECT_NE (engine.params->lfoValue, 0.0f);
}

TEST_F (LfoFixture, InversionFlipsPitchAndCutoffButNotTheTriangle)
{
    SynthEngine inverted (44100.0f, &out);
    inverted.lfoModule->polarity = -1.0f;
    for (auto* e : { &engine, &inverted })
    {
        e->params->parameters[lfotriggermode] = 1.0f;
        e->params->parameters[lforate] = 0.8f;
        e->lfoModule->updateRate();
    }
    for (int i = 0; i < 3000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        engine.processSample (l, r);
        inverted.processSample (l, r);
        ASSERT_EQ (engine.params->lfoValue, -inverted.params->lfoValue);
        ASSERT_EQ (engine.params->lfoTriangle, inverted.params->lfoTriangle);
        const float m = engine.params->lfoFilterModulation, n = inverted.params->lfoFilterModulation;
        // The check pairs each positive value with a negative one 1.1 times larger. For example, m
        // = 0.5 pairs with n = −0.55, and m = −0.55 pairs with n = 0.5.
        ASSERT_NEAR (m < 0.0f ? m / 1.1f : m, n < 0.0f ? -n / 1.1f : -n, 1e-6f);
    }
}

TEST_F (LfoFixture, NoteOnRestartsDelayOnlyAfterAllKeysAreUp)
{
    P()[vcamode] = 1.0f;
    P()[lfodelaytime] = 0.5f;
    engine.params->lfoDelay = 0.5f;
    engine.noteOn (60, 1.0f);
    tick (100);
    // The first note-on restarts the counter, so after 100 samples it reads 100.
    EXPECT_EQ (lfo().fadeCounter, 100);
    engine.noteOn (64, 1.0f);
    tick (1);
    // A second key pressed while the first is held does not restart the counter.
    EXPECT_EQ (lfo().fadeCounter, 101);
    engine.noteOff (60);
    engine.noteOff (64);
    tick (1);
    engine.noteOn (67, 1.0f);
    // Only a note-on arriving after every key is up resets the counter to 0.
    EXPECT_EQ (lfo().fadeCounter, 0);
}

// Without sounding voices the engine steps the LFO through a whole stretch at
// once; it must end exactly where sample-by-sample stepping ends, and hand on
// the same values, for every wave and fade mode.
TEST (LfoQuietStretch, EndsWhereSampleBySampleSteppingEnds)
{
    struct Case
    {
        float wave, delay, manualMode, manualTrigger;
    };
    const Case cases[] = { { 0.0f, 0.0f, 0.0f, 0.0f },  { 0.25f, 0.5f, 0.0f, 0.0f }, { 0.5f, 0.02f, 0.0f, 0.0f },
                           { 0.75f, 0.3f, 1.0f, 1.0f }, { 1.0f, 0.5f, 0.0f, 0.0f },  { 1.0f, 0.0f, 1.0f, 0.0f } };
    for (const auto& c : cases)
    {
        MidiOutBuffer outA, outB;
        SynthEngine stretch { 44100.0f, &outA }, samples { 44100.0f, &outB };
        for (auto* e : { &stretch, &samples })
        {
            float* p = e->params->parameters;
            p[lfowaveform] = c.wave;
            p[lfodelaytime] = c.delay;
            p[lfomanualtriggerenabled] = c.manualMode;
            p[lfomanualtrigger] = c.manualTrigger;
            p[lforate] = 0.9f;
            e->params->lfoDelay = c.delay * 0.02f;
            // The wave parameter is rounded to an index: 0, 0.25, 0.5, 0.75 and 1 give 0, 1, 2, 3
            // and 4.
            e->lfoModule->waveform = (int) (c.wave * 4.0f + 0.5f);
            e->lfoModule->updateRate();
            e->lfoModule->restartDelay();
        }

        // Long enough for several cycles, random steps and the whole fade.
        std::vector<float> left (20000), right (20000);
        // No notes are playing, so this renders the silent stretch in one call while the other
        // engine renders it one sample at a time.
        stretch.processBlock (left.data(), right.data(), (int) left.size());
        for (size_t i = 0; i < left.size(); ++i)
        {
            float l = 0.0f, r = 0.0f;
            samples.processSample (l, r);
        }

        const auto& a = *stretch.lfoModule;
        const auto& b = *samples.lfoModule;
        SCOPED_TRACE (c.wave);
        // The comparisons require bit-identical state, not near values.
        EXPECT_EQ (a.lfo.phase, b.lfo.phase);
        EXPECT_EQ (a.lfo.smoothedValue, b.lfo.smoothedValue);
        EXPECT_EQ (a.lfo.sampleAndHoldValue, b.lfo.sampleAndHoldValue);
        EXPECT_EQ (a.fade, b.fade);
        EXPECT_EQ (a.fadeCounter, b.fadeCounter);
        EXPECT_EQ (stretch.params->lfoValue, samples.params->lfoValue);
        EXPECT_EQ (stretch.params->lfoTriangle, samples.params->lfoTriangle);
        EXPECT_EQ (stretch.params->lfoFilterModulation, samples.params->lfoFilterModulation);
        // Manual mode with its trigger off must hold the fade at 0. Every other case must have
        // opened it.
        const bool gatedOff = c.manualMode > 0.5f && c.manualTrigger < 0.5f;
        EXPECT_EQ (a.fade > 0.0f, ! gatedOff) << "the fade must have moved, unless the trigger holds it";
    }
}
