/*
 * Tests how a value set on KivCore reaches the synth engine. The fixture builds a fresh
 * ProcessorHarness for every test and reads results back either from the engine's parameter array
 * or from the module a value drives. The cases cover response curves, values applied only outside
 * the array, sync sources that exclude each other, resets of voices and held notes, the voice
 * count, the arp rate and clock, and input that is dropped.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// gtest constructs a new fixture for each TEST_F, so no setting carries over from one test to the
// next.
struct ApplicationFixture : public ::testing::Test
{
    KivCore& core() { return harness.core(); }
    SynthEngine& engine() { return core().getEngine(); }
    EngineParameters& params() { return *engine().params; }
    // Reads the slot the engine itself holds for an index. This can differ from
    // core().getParameter, which reports what the host set.
    float P (int index) { return params().parameters[index]; }

    ProcessorHarness harness;
};
} // namespace

TEST_F (ApplicationFixture, ResponseCurves)
{
    struct Case
    {
        int index;
        float value;
        // A plain function pointer, which captureless lambdas convert to. Each case picks the
        // piece of engine state that shows its curve.
        float (*read) (ApplicationFixture&);
        float expected;
        // A tolerance of 0 makes EXPECT_NEAR demand exact float equality.
        float tolerance;
    };
    // The cases share one core and run in order. Each sets only its own index, so earlier settings
    // stay in effect. Some worked points: dcopwmvalue maps 0.1 to 0.04 but passes 0.3 unchanged,
    // so the mapping is not the identity everywhere. octavetranspose 0.24 gives -12 while 0.25
    // already gives 0. maxpoly 0, 5/11 and 1 give 1, 6 and 12 voices. lfowaveform 0.125 times 4 is
    // 0.5, which goes up to waveform 1, while 0.12 stays at 0. lfoinverted counts 0.5 as on.
    const Case cases[] = {
        { dcopwmvalue, 0.1f, [] (ApplicationFixture& f) { return f.P (dcopwmvalue); }, 0.04f, 1e-7f },
        { dcopwmvalue, 0.3f, [] (ApplicationFixture& f) { return f.P (dcopwmvalue); }, 0.3f, 0.0f },
        { filterkeyboardvalue, 1.0f, [] (ApplicationFixture& f) { return f.P (filterkeyboardvalue); }, 1.0f, 0.0f },
        { volume, 1.0f, [] (ApplicationFixture& f) { return f.P (volume); }, 3.8f, 1e-6f },
        { volume, 0.5f, [] (ApplicationFixture& f) { return f.P (volume); }, 0.6944f, 1e-4f },
        { volume, 0.0f, [] (ApplicationFixture& f) { return f.P (volume); }, 0.0f, 0.0f },
        { hpfvalue, 0.0f, [] (ApplicationFixture& f) { return f.engine().masterHighPass->coefficient; }, 0.9999f,
          0.0f },
        { hpfvalue, 1.0f, [] (ApplicationFixture& f) { return f.engine().masterHighPass->coefficient; }, 0.6003f,
          1e-6f },
        { adsrsustain, 0.0f, [] (ApplicationFixture& f) { return f.params().adsrSustain; }, 0.0f, 1e-6f },
        { adsrsustain, 1.0f, [] (ApplicationFixture& f) { return f.params().adsrSustain; }, 1.0f, 0.0f },
        { adsrsustain, 0.1f, [] (ApplicationFixture& f) { return f.params().adsrSustain; }, 0.0602f, 5e-4f },
        { octavetranspose, 0.24f, [] (ApplicationFixture& f) { return f.params().octaveTranspose; }, -12.0f, 0.0f },
        { octavetranspose, 0.25f, [] (ApplicationFixture& f) { return f.params().octaveTranspose; }, 0.0f, 0.0f },
        { octavetranspose, 0.75f, [] (ApplicationFixture& f) { return f.params().octaveTranspose; }, 12.0f, 0.0f },
        { keytranspose, 0.0f, [] (ApplicationFixture& f) { return (float) f.params().keyTranspose; }, -12.0f, 0.0f },
        { keytranspose, 1.0f, [] (ApplicationFixture& f) { return (float) f.params().keyTranspose; }, 12.0f, 0.0f },
        { maxpoly, 0.0f, [] (ApplicationFixture& f) { return (float) f.engine().numVoices; }, 1.0f, 0.0f },
        { maxpoly, 0.45454544f, [] (ApplicationFixture& f) { return (float) f.engine().numVoices; }, 6.0f, 0.0f },
        { maxpoly, 1.0f, [] (ApplicationFixture& f) { return (float) f.engine().numVoices; }, 12.0f, 0.0f },
        { lfowaveform, 0.125f, [] (ApplicationFixture& f) { return (float) f.engine().lfoModule->waveform; }, 1.0f,
          0.0f },
        { lfowaveform, 0.12f, [] (ApplicationFixture& f) { return (float) f.engine().lfoModule->waveform; }, 0.0f,
          0.0f },
        { lfoinverted, 0.5f, [] (ApplicationFixture& f) { return f.engine().lfoModule->polarity; }, -1.0f, 0.0f },
        { dcolfovalue, 0.1f, [] (ApplicationFixture& f) { return f.P (dcolfovalue); }, 0.0100f, 1e-4f },
        { filtermodulationvalue, 0.0f, [] (ApplicationFixture& f) { return f.P (filtermodulationvalue); }, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        // Failures print the index and value, because one loop covers every case.
        core().setParameter (c.index, c.value);
        EXPECT_NEAR (c.read (*this), c.expected, c.tolerance) << c.index << " " << c.value;
    }

    // The modulation curve meets itself at 0.5.
    core().setParameter (filtermodulationvalue, 0.5f);
    // Compared with 0.4999, so the two sides of the curve meet within 1e-4 and show no jump at the
    // joint.
    const float atHalf = P (filtermodulationvalue);
    core().setParameter (filtermodulationvalue, 0.4999f);
    EXPECT_NEAR (P (filtermodulationvalue), atHalf, 1e-4f);
}

// Each of these indices, set to 0.7, leaves its engine slot at 0 while the core still reports 0.7.
// The value acts on other state instead, such as the high-pass coefficient or the voice count
// checked above.
TEST_F (ApplicationFixture, ValuesThatActOnlyElsewhereAreNotStoredInTheEngine)
{
    for (int index : { dconoisevolume, hpfvalue, filterresonance, octavetranspose, adsrattack, adsrdecay, adsrsustain,
                       lfowaveform, panic, maxpoly, keytranspose, arpsyncmode, arpspecialmode, lfoinverted })
    {
        core().setParameter (index, 0.7f);
        EXPECT_EQ (P (index), 0.0f) << index;
        EXPECT_EQ (core().getParameter (index), 0.7f) << index;
    }
}

TEST_F (ApplicationFixture, SyncSourcesExcludeEachOther)
{
    auto& clock = engine().arpeggiator->clock;

    // The source set last wins. It clears the earlier one in the core and in the engine array, and
    // only midiclocksync turns on the clock's external trigger.
    core().setParameter (hostsync, 1.0f);
    core().setParameter (midiclocksync, 1.0f);
    EXPECT_EQ (core().getParameter (hostsync), 0.0f);
    EXPECT_EQ (core().getParameter (miditriggerarp16sync), 0.0f);
    EXPECT_EQ (P (hostsync), 0.0f);
    EXPECT_TRUE (clock.externalTrigger);
    EXPECT_EQ (core().getLastTouchedParameter(), midiclocksync);

    // Going back to hostsync clears midiclocksync and turns the external trigger off again.
    core().setParameter (hostsync, 1.0f);
    EXPECT_EQ (core().getParameter (midiclocksync), 0.0f);
    EXPECT_FALSE (clock.externalTrigger);

    // Any value above zero clears the others; only above 0.5 triggers.
    core().setParameter (miditriggerarp16sync, 0.3f);
    EXPECT_EQ (core().getParameter (hostsync), 0.0f);
    EXPECT_FALSE (clock.externalTrigger);
}

TEST_F (ApplicationFixture, ProgramWithSeveralSyncSourcesKeepsTheLowest)
{
    auto& program = core().getProgram();
    // The program is written directly, so all three flags are on at once until setCurrentProgram
    // applies it. Only miditriggerarp16sync survives the load.
    program.setParameter (miditriggerarp16sync, 1.0f);
    program.setParameter (midiclocksync, 1.0f);
    program.setParameter (hostsync, 1.0f);
    core().setCurrentProgram (0);
    EXPECT_EQ (core().getParameter (miditriggerarp16sync), 1.0f);
    EXPECT_EQ (core().getParameter (midiclocksync), 0.0f);
    EXPECT_EQ (core().getParameter (hostsync), 0.0f);
    EXPECT_EQ (core().getLastTouchedParameter(), 55);
}

TEST_F (ApplicationFixture, ArpEnabledAndPanicSilenceThePools)
{
    struct Case
    {
        const char* name;
        float from, to;
        int index;
        bool resets;
    };
    // Each case sets arpenabled to from, presses key 60, then writes to at index. A true resets
    // means voice 0 is released and the arpeggiator holds no notes. The value 0.2 still reads as
    // off, so off applied again resets, while switching off or on does not. Writing panic resets
    // even at 0.
    const Case cases[] = {
        { "ARP off applied again", 0.0f, 0.2f, arpenabled, true },
        { "ARP switched off", 1.0f, 0.0f, arpenabled, false },
        { "ARP switched on", 0.0f, 1.0f, arpenabled, false },
        { "Panic at 0", 0.0f, 0.0f, panic, true },
    };
    for (const auto& c : cases)
    {
        core().setParameter (arpenabled, c.from);
        engine().noteOn (60, 1.0f);
        ASSERT_TRUE (engine().voiceAllocator->getVoice (0).keyDown) << c.name;
        core().setParameter (c.index, c.to);
        EXPECT_EQ (! engine().voiceAllocator->getVoice (0).keyDown, c.resets) << c.name;
        EXPECT_EQ (engine().arpeggiator->getNumHeldNotes() == 0, c.resets) << c.name;
        // Releases the key, so the next case presses a key that is up.
        engine().noteOff (60);
    }
}

TEST_F (ApplicationFixture, PolyphonyAndPortamento)
{
    // 7/11 lands on the eighth item, 8 voices, in both the allocator and the arpeggiator.
    core().setParameter (maxpoly, 7.0f / 11.0f);
    EXPECT_EQ (engine().voiceAllocator->activeVoiceCount, 8);
    EXPECT_EQ (engine().arpeggiator->voiceCount, 8);

    // This portamento mode forces a single voice in both.
    core().setParameter (portamentomode, 0.5f);
    EXPECT_EQ (engine().voiceAllocator->activeVoiceCount, 1);
    EXPECT_EQ (engine().arpeggiator->voiceCount, 1);

    engine().noteOn (60, 1.0f);
    // Turning on portamentopoly with a note held restores the allocator's 8 voices, keeps the
    // arpeggiator at 1, and releases the held voice.
    core().setParameter (portamentopoly, 1.0f);
    EXPECT_EQ (engine().voiceAllocator->activeVoiceCount, 8);
    EXPECT_EQ (engine().arpeggiator->voiceCount, 1);
    EXPECT_FALSE (engine().voiceAllocator->getVoice (0).keyDown);
}

TEST_F (ApplicationFixture, ArpRateFollowsSyncAndSyncMode)
{
    auto& clock = engine().arpeggiator->clock;
    // Unsynced, the rate shows as a number from 1.00 at 0 to 25.00 at 1. Synced, it shows as a
    // note division.
    core().setParameter (arprate, 0.0f);
    EXPECT_EQ (core().getArpRateText(), "1.00");
    core().setParameter (arprate, 1.0f);
    EXPECT_EQ (core().getArpRateText(), "25.00");

    core().setParameter (arpsyncenabled, 1.0f);
    EXPECT_EQ (core().getArpRateText(), "1/64");
    core().setParameter (arprate, 0.4f);
    EXPECT_EQ (core().getArpRateText(), "1/16");
    // At 1/16 the clock increment times 44100 comes to 8.
    EXPECT_NEAR (clock.increment * 44100.0, 8.0, 1e-9);

    core().setParameter (arpsyncmode, 0.5f);
    // Exact comparison holds because the factor is the float nearest 2/3 widened to double. The
    // increment scales by the same factor.
    EXPECT_EQ (clock.syncFactor, 0.6666666865348816);
    EXPECT_NEAR (clock.increment * 44100.0, 8.0 * 0.6666666865348816, 1e-9);
}

TEST_F (ApplicationFixture, NonFiniteAndOutOfRangeIndicesAreIgnored)
{
    core().setParameter (filtercutoff, 0.25f);
    core().setParameter (filtercutoff, std::numeric_limits<float>::quiet_NaN());
    core().setParameter (filtercutoff, std::numeric_limits<float>::infinity());
    // 56 is one past the last index, since the core reports 56 parameters. Like -1, NaN and
    // infinity, it leaves both the core value and the engine value at 0.25.
    core().setParameter (56, 1.0f);
    core().setParameter (-1, 1.0f);
    EXPECT_EQ (core().getParameter (filtercutoff), 0.25f);
    EXPECT_EQ (P (filtercutoff), 0.25f);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
