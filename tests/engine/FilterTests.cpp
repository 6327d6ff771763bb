/*
 * Tests the scalar Vcf ladder filter: its pass-band gain, self-oscillation from a seeded state,
 * and asymmetric saturation of the two half-waves. It also checks that a SynthEngine pushed into
 * non-finite values keeps its output finite and plays a new note after its voices are reset.
 */
#include "MidiOutBuffer.h"
#include "SignalAnalysis.h"
#include "SynthEngine.h"
#include "Vcf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using Filter = Vcf<lanes::Scalar>;

Filter makeFilter (float sampleRate)
{
    Filter filter;
    filter.setSampleRate (sampleRate);
    return filter;
}

// settle feeds a constant input for a number of samples and returns only the last output.
float settle (Filter& filter, float input, float cutoff, float resonance, int samples)
{
    float out = 0.0f;
    for (int i = 0; i < samples; ++i)
        out = filter.process (input, cutoff, resonance);
    return out;
}
} // namespace

TEST (Vcf, PassBandIsAQuarterOfTheInput)
{
    for (float cutoff : { 0.5f, 0.8f, 1.0f })
    {
        auto filter = makeFilter (44100.0f);
        // A DC input of 0.1 settles near 0.0247, about a quarter, at each of three cutoffs with no
        // resonance.
        EXPECT_NEAR (settle (filter, 0.1f, cutoff, 0.0f, 20000), 0.0247f, 0.0002f) << cutoff;
    }
}

TEST (Vcf, FullResonanceOscillatesFromItsStartValue)
{
    auto ringing = makeFilter (44100.0f);
    // reset seeds the filter state, and full resonance keeps ringing from that seed for a second.
    // An unseeded filter with silent input stays at exactly zero even at 0.999.
    ringing.reset (0.2);
    float peak = 0.0f;
    for (int i = 0; i < 44100; ++i)
        peak = std::max (peak, std::fabs (ringing.process (0.0f, 0.5f, 1.0f)));
    EXPECT_GT (peak, 0.01f);

    auto quiet = makeFilter (44100.0f);
    EXPECT_EQ (settle (quiet, 0.0f, 0.5f, 0.999f, 44100), 0.0f);
}

TEST (Vcf, HalfWavesSaturateDifferently)
{
    auto positive = makeFilter (44100.0f), negative = makeFilter (44100.0f);
    const float up = settle (positive, 4.0f, 0.6f, 0.0f, 4000);
    const float down = settle (negative, -4.0f, 0.6f, 0.0f, 4000);
    // Inputs of +4 and −4 settle to values that are not mirror images of each other.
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
    // The first case drives resonance and noise far past their usual values. The second leaves the
    // settings alone and feeds NaN as the first left input sample.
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
                // Only the first left sample carries the case's input, and every later sample is
                // silent.
                float l = i == 0 ? input : 0.0f, r = 0.0f;
                engine.processSample (l, r);
                left.push_back (l);
                // Both channels go into one vector in alternating order, so allFinite and rmsDb
                // see left and right together.
                left.push_back (r);
            }
            return left;
        };

        c.poison (engine);
        for (int note : { 48, 55, 60, 64 })
            engine.noteOn (note, 1.0f);
        EXPECT_TRUE (SignalAnalysis::allFinite (render (8820, c.hostInput)));

        // Restoring sane settings and resetting the voice allocator stands in for Panic. The new
        // note must then measure above −30 dB.
        engine.params->resonance = 0.2f;
        engine.params->noiseLevel = 0.0f;
        engine.voiceAllocator->reset();
        engine.noteOn (60, 1.0f);
        const auto after = render (8820, 0.0f);
        EXPECT_TRUE (SignalAnalysis::allFinite (after));
        EXPECT_GT (SignalAnalysis::rmsDb (after, 4410), -30.0);
    }
}
