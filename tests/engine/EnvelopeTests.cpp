/*
 * Tests the scalar Adsr envelope and PortamentoGlide. For the envelope it checks attack, decay and
 * release durations counted in ticks, and how the gate and restart move it between states. For the
 * glide it checks the step per sample and how it lands on or jumps to a target. Helpers return
 * objects with the sample rate already set. ticksInState counts ticks until the envelope's state
 * changes.
 */
#include "Adsr.h"
#include "PortamentoGlide.h"

#include <gtest/gtest.h>

namespace
{
using Envelope = Adsr<lanes::Scalar>;
using Glide = PortamentoGlide<lanes::Scalar>;

Envelope makeEnvelope (float sampleRate)
{
    Envelope env;
    env.setSampleRate (sampleRate);
    return env;
}

Glide makeGlide (float sampleRate)
{
    Glide glide;
    glide.setSampleRate (sampleRate);
    return glide;
}

// Ticks until the envelope leaves the state it is in.
int ticksInState (Envelope& env, bool gate, float a, float d, float s, float r, float* last = nullptr)
{
    const auto state = env.state;
    int ticks = 0;
    // The ten-million-tick cap makes an envelope that never leaves its state return instead of
    // hanging. The count includes the tick on which the state changed.
    while (env.state == state && ticks < 10000000)
    {
        const float v = env.tick (gate, a, d, s, r);
        if (last != nullptr)
            *last = v;
        ++ticks;
    }
    return ticks;
}
} // namespace

TEST (Adsr, AttackTimes)
{
    struct Case
    {
        float rate, attack;
        int ticks;
        int tolerance;
    };
    // A zero attack takes 39 ticks at 44100 Hz and 77 at 88200 Hz. The tick count roughly doubles
    // with the rate, so attack is timed in seconds, not in ticks.
    const Case cases[] = { { 44100.0f, 0.0f, 39, 0 },
                           { 88200.0f, 0.0f, 77, 0 },
                           { 44100.0f, 0.1f, 13671, 200 },
                           { 44100.0f, 1.0f, 135387, 1500 } };
    for (const auto& c : cases)
    {
        auto env = makeEnvelope (c.rate);
        float last = 0.0f;
        EXPECT_NEAR (ticksInState (env, true, c.attack, 0.0f, 0.5f, 0.0f, &last), c.ticks, c.tolerance) << c.attack;
        // The attack ends above 1.0. At zero attack and 44100 Hz it reaches about 1.006 before
        // handing over to decay.
        EXPECT_GT (last, 1.0f);
        if (c.attack == 0.0f && c.rate == 44100.0f)
        {
            EXPECT_NEAR (last, 1.006f, 0.001f);
        }
    }
}

TEST (Adsr, DecayHoldsAtSustain)
{
    auto env = makeEnvelope (44100.0f);
    ticksInState (env, true, 0.0f, 0.0f, 0.5f, 0.0f);
    int ticks = 0;
    // Decay reaches exactly 0.5 in about 20 ticks and stays in the Decay state while holding
    // there.
    while (env.tick (true, 0.0f, 0.0f, 0.5f, 0.0f) != 0.5f)
        ++ticks;
    EXPECT_NEAR (ticks, 20, 2);
    EXPECT_EQ (env.getState(), AdsrState::Decay);
    // A sustain raised above the level makes it jump up at once.
    EXPECT_EQ (env.tick (true, 0.0f, 0.0f, 0.8f, 0.0f), 0.8f);
}

TEST (Adsr, ReleaseTimes)
{
    struct Case
    {
        float release;
        double seconds;
        double tolerance;
    };
    for (const auto& c :
         { Case { 0.0f, 62.0 / 44100.0, 2.0 / 44100.0 }, Case { 0.1f, 2.69, 0.05 }, Case { 1.0f, 27.0, 0.5 } })
    {
        auto env = makeEnvelope (44100.0f);
        env.level = 1.0;
        // Starting directly in decay at level 1 with the gate off isolates the release timing.
        env.state = Envelope::decay;
        const int ticks = ticksInState (env, false, 0.0f, 0.0f, 1.0f, c.release) - 1;
        EXPECT_EQ (env.getState(), AdsrState::Release);
        // The −1 and +1 cancel, so releaseTicks is the sum of both counts. A zero release takes
        // about 62 ticks.
        const int releaseTicks = ticksInState (env, false, 0.0f, 0.0f, 1.0f, c.release) + ticks + 1;
        EXPECT_EQ (env.getState(), AdsrState::Idle);
        EXPECT_NEAR (releaseTicks / 44100.0, c.seconds, c.tolerance) << c.release;
    }
}

TEST (Adsr, GateRulesBetweenStates)
{
    auto env = makeEnvelope (44100.0f);
    for (int i = 0; i < 5; ++i)
        env.tick (true, 0.5f, 0.0f, 0.5f, 0.5f);
    const double level = env.level;
    // A single tick with the gate off enters Release and already lowers the level on that tick.
    env.tick (false, 0.5f, 0.0f, 0.5f, 0.5f);
    EXPECT_EQ (env.getState(), AdsrState::Release);
    EXPECT_LT (env.level, level);
    // The gate coming back does not restart the envelope; only restart does.
    env.tick (true, 0.5f, 0.0f, 0.5f, 0.5f);
    EXPECT_EQ (env.getState(), AdsrState::Release);
    env.restart();
    EXPECT_EQ (env.getState(), AdsrState::Attack);
}

TEST (PortamentoGlide, StepsPerSample)
{
    // Each pair is a glide amount and the first step from 0 toward 12. A larger amount gives a
    // smaller step: 0.017816 at 0, down to 0.00010001 at 1.
    const std::pair<float, float> steps[] = { { 0.0f, 0.017816f }, { 0.5f, 0.00056656f }, { 1.0f, 0.00010001f } };
    for (const auto& [amount, step] : steps)
    {
        auto glide = makeGlide (44100.0f);
        glide.current = 0.0f;
        EXPECT_NEAR (glide.tick (12.0f, amount, true), step, step * 1e-4f) << amount;
    }
}

TEST (PortamentoGlide, StopsOnTargetAndFollowsItWhenDisabled)
{
    auto glide = makeGlide (44100.0f);
    glide.current = 60.0f;
    float pitch = 0.0f;
    for (int i = 0; i < 1000; ++i)
        pitch = glide.tick (60.5f, 0.0f, true);
    // The glide lands exactly on 60.5 instead of approaching it forever. When disabled, it jumps
    // to the target and stores it in current.
    EXPECT_EQ (pitch, 60.5f);
    EXPECT_EQ (glide.tick (48.0f, 0.0f, false), 48.0f);
    EXPECT_EQ (glide.current, 48.0f);
}
