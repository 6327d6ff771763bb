/*
 * Checks that VoicePool's voice bank gives each voice exactly the output, bit for bit, that a
 * separate Voice rendered on its own produces, for each instruction set. TwinParameters keeps a
 * pooled and a lone parameter block changed together. randomise draws every voice setting from a
 * generator, so feeding both blocks generators with the same seed sets them alike. The run mixes
 * random notes, pedal changes, resets, new settings and a sample-rate switch.
 */
#include "EngineParameters.h"
#include "LaneInstructions.h"
#include "MidiOutBuffer.h"
#include "VoicePool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
// A pool's parameter block and a second one for the same voices alone, set
// alike throughout.
struct TwinParameters
{
    // Both blocks' cutoff smoothers get the same rate, so their smoothing starts out identical.
    TwinParameters()
    {
        for (auto* p : { &pooled, &alone })
            p->cutoffSmoother.setSampleRate (44100.0f);
    }

    // Applies one change to both blocks, the pooled one first.
    template <typename Change> void set (Change change)
    {
        change (pooled);
        change (alone);
    }

    MidiOutBuffer midiOut;
    EngineParameters pooled { 44100.0f, &midiOut };
    EngineParameters alone { 44100.0f, &midiOut };
};

// Every setting the voice reads, drawn at random.
void randomise (EngineParameters& e, std::mt19937& random)
{
    // Values are drawn in a fixed order, so the same seed always yields the same settings.
    // Reordering the draws changes every value after the change.
    std::uniform_real_distribution<float> unit (0.0f, 1.0f), bipolar (-1.0f, 1.0f);
    auto chance = [&] (float p) { return unit (random) < p; };
    float* p = e.parameters;
    p[dcopulseenabled] = chance (0.6f) ? 1.0f : 0.0f;
    p[dcosawenabled] = chance (0.6f) ? 1.0f : 0.0f;
    p[dcosuboscenabled] = chance (0.5f) ? 1.0f : 0.0f;
    p[dcosuboscvolume] = unit (random);
    // A PWM value of exactly 0 is drawn one time in five.
    p[dcopwmvalue] = chance (0.2f) ? 0.0f : unit (random);
    p[dcopwmmode] = (float) (random() % 3) * 0.5f;
    p[dcolfovalue] = unit (random);
    p[controlbenderdco] = unit (random);
    p[masterfinetune] = unit (random);
    p[vcamode] = chance (0.5f) ? 1.0f : 0.0f;
    // The three-way modes take 0, 0.5 or 1.
    p[portamentomode] = (float) (random() % 3) * 0.5f;
    p[portamentointensity] = unit (random);
    // Cutoff ranges from −0.2 to 1.2, past both ends of 0 to 1.
    p[filtercutoff] = unit (random) * 1.4f - 0.2f;
    p[filterenvelopevalue] = unit (random);
    p[filterenvelopemode] = chance (0.5f) ? 1.0f : 0.0f;
    p[filtermodulationvalue] = unit (random);
    p[filterkeyboardvalue] = unit (random);
    p[controlbenderfilter] = unit (random);
    p[controlvelocityenvelope] = unit (random);
    p[controlvelocityvolume] = unit (random);
    p[arpenabled] = chance (0.2f) ? 1.0f : 0.0f;
    e.noiseLevel = chance (0.5f) ? unit (random) * 0.5f : 0.0f;
    e.lfoValue = bipolar (random);
    e.lfoTriangle = bipolar (random);
    e.lfoFilterModulation = bipolar (random) * 0.42f;
    e.pitchBend = bipolar (random);
    e.keyTranspose = (int) (random() % 25) - 12;
    // Octave transpose is −12, 0, 12 or 24 semitones; key transpose runs from −12 to 12.
    e.octaveTranspose = (float) ((int) (random() % 4) - 1) * 12.0f;
    // A product of two uniform draws favours short attack and release times.
    e.adsrAttack = unit (random) * unit (random) * 0.3f;
    e.adsrDecay = unit (random) * 0.3f;
    e.adsrSustain = unit (random);
    e.adsrRelease = unit (random) * unit (random) * 0.3f;
    e.resonance = chance (0.2f) ? 1.0f : unit (random);
    for (int i = 0; i < 6; ++i)
    {
        auto& tuning = e.voiceTunings[i];
        tuning.setCutoff (unit (random));
        tuning.setDetune (unit (random));
        tuning.setAttack (unit (random));
        tuning.setDecay (unit (random));
        tuning.setRelease (unit (random));
    }
}
} // namespace

// Twelve voices rendered side by side give every voice exactly the samples it
// gives alone, one voice at a time, while voices start, stop, move between
// the groups of every width and park, with every instruction set this
// processor has.
class SideBySide : public ::testing::TestWithParam<InstructionSet>
{
};

TEST_P (SideBySide, EveryVoiceEqualsTheVoiceAlone)
{
    // Skips instruction sets the running processor lacks.
    if (! LaneInstructions::isSupported (GetParam()))
        GTEST_SKIP() << "not supported by this processor";

    constexpr int voices = VoicePool::numVoices;
    TwinParameters params;
    VoicePool pool (44100.0f, &params.pooled, false, GetParam());
    // Confirms the bank really uses the requested instruction set.
    ASSERT_EQ (pool.getBank().getInstructionSet(), GetParam());
    std::vector<std::unique_ptr<Voice>> alone;
    for (int i = 0; i < voices; ++i)
        alone.push_back (std::make_unique<Voice> (44100.0f, &params.alone, i, false));

    // Events and setting seeds come from separate generators, so drawing more or fewer events does
    // not change which settings are drawn.
    std::mt19937 random (7);
    std::mt19937 settings (11);
    auto newSettings = [&]
    {
        const auto seed = settings();
        params.set (
            [seed] (EngineParameters& e)
            {
                // Each block gets its own generator from the same seed, so both receive identical
                // draws.
                std::mt19937 same (seed);
                randomise (e, same);
            });
    };
    newSettings();
    // Indexed by how many voices sounded on a sample, from 0 to all twelve.
    bool soundedTogether[voices + 1] {};

    for (int n = 0; n < 60000; ++n)
    {
        // Busy stretches with many notes, quiet ones with few.
        const bool busy = (n / 4000) % 2 == 0;
        // Stretches of 4000 samples alternate between busy and quiet. Busy stretches start a note
        // about every 40 samples and stop one every 60. Quiet ones start a note every 400 and stop
        // one every 30.
        if (random() % (busy ? 40 : 400) == 0)
        {
            const int v = (int) (random() % voices);
            const int note = (int) (random() % 128);
            const float velocity = (float) (random() % 128) / 127.0f;
            pool[v].noteOn (note, velocity);
            alone[(size_t) v]->noteOn (note, velocity);
        }
        if (random() % (busy ? 60 : 30) == 0)
        {
            const int v = (int) (random() % voices);
            pool[v].noteOff();
            alone[(size_t) v]->noteOff();
        }
        if (random() % 3000 == 0)
        {
            const bool pedal = random() % 2 == 0;
            for (int v = 0; v < voices; ++v)
                pool[v].sustained = alone[(size_t) v]->sustained = pedal;
        }
        // Settings change every 2500 samples, at 1000, 3500, 6000 and so on.
        if (n % 2500 == 1000)
            newSettings();
        // At 4500 and 13500 in each 9000 samples, one voice is fully reset and the voice five
        // indices on has only its filter reset.
        if (n % 9000 == 4500)
        {
            const int v = (int) (random() % voices);
            pool[v].reset();
            alone[(size_t) v]->reset();
            pool[(v + 5) % voices].resetFilter();
            alone[(size_t) ((v + 5) % voices)]->resetFilter();
        }
        if (n == 30000)
        {
            // Halfway through, the rate moves to 96 kHz in both smoothers, the pool and every lone
            // voice.
            params.set ([] (EngineParameters& e) { e.cutoffSmoother.setSampleRate (96000.0f); });
            pool.setSampleRate (96000.0f);
            for (auto& v : alone)
                v->setSampleRate (96000.0f);
        }

        float left = 0.0f, right = 0.0f;
        pool.render (left, right);
        int sounding = 0;
        for (int v = 0; v < voices; ++v)
        {
            float expected = 0.0f, unused = 0.0f;
            alone[(size_t) v]->render (expected, unused);
            float got = 0.0f;
            // Adding +0 turns a −0 output into +0 and leaves any other value unchanged. When
            // getOutput returns false, got stays +0.
            if (pool.getBank().getOutput (v, got))
                got += 0.0f;
            // memcmp compares bit patterns, a stricter test than == on floats.
            ASSERT_EQ (std::memcmp (&got, &expected, sizeof (float)), 0)
                << "voice " << v << " sample " << n << ": " << got << " vs " << expected;
            // The silent flags must also agree on every sample.
            ASSERT_EQ (pool[v].isSilent(), alone[(size_t) v]->isSilent()) << "voice " << v << " sample " << n;
            sounding += pool[v].isSilent() ? 0 : 1;
        }
        soundedTogether[sounding] = true;
    }

    // The run went through every group width.
    for (int count : { 1, 3, 5, 8, 11 })
        EXPECT_TRUE (soundedTogether[count]) << count << " voices at once";
}

// Turns each instruction set into the suffix of its test name.
std::string instructionName (const ::testing::TestParamInfo<InstructionSet>& info)
{
    return LaneInstructions::getName (info.param);
}

// Runs the test once for each of the three instruction sets.
INSTANTIATE_TEST_SUITE_P (VoiceBank, SideBySide,
                          ::testing::Values (InstructionSet::baseline, InstructionSet::avx2, InstructionSet::avx512),
                          instructionName);
