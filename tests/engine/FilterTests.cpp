#include "MidiOutBuffer.h"
#include "SignalAnalysis.h"
#include "SynthEngine.h"
#include "VcfBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace
{
float settle (VcfBank& filter, float input, float cutoff, float resonance, int samples)
{
    float out = 0.0f;
    for (int i = 0; i < samples; ++i)
        out = filter.processVoice (0, input, cutoff, resonance);
    return out;
}
} // namespace

TEST (VcfBank, PassBandIsAQuarterOfTheInput)
{
    for (float cutoff : { 0.5f, 0.8f, 1.0f })
    {
        VcfBank filter (1, 44100.0f);
        EXPECT_NEAR (settle (filter, 0.1f, cutoff, 0.0f, 20000), 0.0247f, 0.0002f) << cutoff;
    }
}

TEST (VcfBank, FullResonanceOscillatesFromItsStartValue)
{
    VcfBank ringing (1, 44100.0f);
    ringing.reset (0, 0.2);
    float peak = 0.0f;
    for (int i = 0; i < 44100; ++i)
        peak = std::max (peak, std::fabs (ringing.processVoice (0, 0.0f, 0.5f, 1.0f)));
    EXPECT_GT (peak, 0.01f);

    VcfBank quiet (1, 44100.0f);
    EXPECT_EQ (settle (quiet, 0.0f, 0.5f, 0.999f, 44100), 0.0f);
}

TEST (VcfBank, HalfWavesSaturateDifferently)
{
    VcfBank positive (1, 44100.0f), negative (1, 44100.0f);
    const float up = settle (positive, 4.0f, 0.6f, 0.0f, 4000);
    const float down = settle (negative, -4.0f, 0.6f, 0.0f, 4000);
    EXPECT_NE (up, -down);
}

// What no longer holds a number (a ladder driven far beyond its range, a
// host's input that is no number) is reset where the engine sees it: the
// output stays finite, and after "Panic" a new note sounds.
TEST (SynthEngine, RecoversFromStateThatIsNoLongerFinite)
{
    struct Case
    {
        const char* name;
        std::function<void (SynthEngine&)> poison;
        float hostInput;
    };
    const Case cases[] = {
        { "ladder beyond its range",
          [] (SynthEngine& e)
          {
              e.params->resonance = 7.0f;
              e.params->noiseLevel = 40.0f;
          },
          0.0f },
        { "host input", [] (SynthEngine&) {}, std::numeric_limits<float>::quiet_NaN() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiOutBuffer out;
        SynthEngine engine (44100.0f, &out);
        auto* p = engine.params->parameters;
        p[dcosawenabled] = 1.0f;
        p[filtercutoff] = 0.9f;
        p[volume] = 1.0f;
        p[vcamode] = 1.0f;
        engine.params->adsrSustain = 1.0f;
        engine.chorus->chorus1Enabled = true;
        const auto render = [&] (int samples, float input)
        {
            std::vector<float> left;
            for (int i = 0; i < samples; ++i)
            {
                float l = i == 0 ? input : 0.0f, r = 0.0f;
                engine.processSample (l, r);
                left.push_back (l);
                left.push_back (r);
            }
            return left;
        };

        c.poison (engine);
        for (int note : { 48, 55, 60, 64 })
            engine.noteOn (note, 1.0f);
        EXPECT_TRUE (SignalAnalysis::allFinite (render (8820, c.hostInput)));

        engine.params->resonance = 0.2f;
        engine.params->noiseLevel = 0.0f;
        engine.voiceAllocator->reset();
        engine.noteOn (60, 1.0f);
        const auto after = render (8820, 0.0f);
        EXPECT_TRUE (SignalAnalysis::allFinite (after));
        EXPECT_GT (SignalAnalysis::rmsDb (after, 4410), -30.0);
    }
}

// Twelve voices filtered side by side give each voice exactly what it gets
// alone, whichever voices are active, through resets and a rate change, with
// every instruction set this processor has.
class SideBySide : public ::testing::TestWithParam<VcfBank::Instructions>
{
};

TEST_P (SideBySide, EqualsOneVoiceAtATime)
{
    if (! VcfBank::isSupported (GetParam()))
        GTEST_SKIP() << "not supported by this processor";

    constexpr int voices = VcfBank::maxVoices;
    VcfBank bank (voices, 44100.0f, GetParam());
    std::vector<std::unique_ptr<VcfBank>> alone;
    for (int v = 0; v < voices; ++v)
        alone.push_back (std::make_unique<VcfBank> (1, 44100.0f));

    std::mt19937 random (5);
    std::uniform_real_distribution<float> signal (-1.5f, 1.5f), cutoff (-0.3f, 1.3f), chance (0.0f, 1.0f);
    float resonance = 0.5f;

    for (int n = 0; n < 40000; ++n)
    {
        float in[voices], cut[voices], out[voices];
        std::int32_t active[voices];
        for (int v = 0; v < voices; ++v)
        {
            in[v] = signal (random);
            cut[v] = cutoff (random);
            active[v] = chance (random) < 0.8f ? -1 : 0;
        }
        if (n % 5000 == 0)
            resonance = chance (random) < 0.3f ? 1.0f : chance (random);
        if (n == 20000)
            for (int v = 0; v < voices; ++v)
            {
                bank.setSampleRate (v, 96000.0f);
                alone[v]->setSampleRate (0, 96000.0f);
            }
        if (n % 7000 == 3)
        {
            bank.reset (n % voices, 0.2);
            alone[n % voices]->reset (0, 0.2);
        }

        bank.process (in, cut, resonance, active, out);
        for (int v = 0; v < voices; ++v)
        {
            if (active[v] == 0)
                continue;
            const float expected = alone[v]->processVoice (0, in[v], cut[v], resonance);
            ASSERT_EQ (std::memcmp (&out[v], &expected, sizeof (float)), 0)
                << "voice " << v << " sample " << n << ": " << out[v] << " vs " << expected;
        }
    }
}

std::string instructionName (const ::testing::TestParamInfo<VcfBank::Instructions>& info)
{
    switch (info.param)
    {
        case VcfBank::Instructions::avx2: return "avx2";
        case VcfBank::Instructions::avx512: return "avx512";
        default: return "baseline";
    }
}

INSTANTIATE_TEST_SUITE_P (VcfBank, SideBySide,
                          ::testing::Values (VcfBank::Instructions::baseline, VcfBank::Instructions::avx2,
                                             VcfBank::Instructions::avx512),
                          instructionName);
