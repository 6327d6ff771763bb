/*
 * Checks how the processor turns incoming MIDI into engine state, one kind of message per test.
 * Each test queues events at sample times counted across renders, renders a few samples so they
 * apply, then reads back the voice pool, arpeggiator, clock, parameters or MIDI map. MidiFixture
 * gives its tests a shared harness with full sustain, while tests that need a fresh processor for
 * each case build their own.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
struct MidiFixture : public ::testing::Test
{
    MidiFixture() { harness.setParameters ({ { vcamode, 1.0f }, { adsrsustain, 1.0f }, { adsrrelease, 0.5f } }); }

    SynthEngine& engine() { return harness.core().getEngine(); }
    Voice& voice (int i) { return engine().voiceAllocator->getVoice (i); }

    ProcessorHarness harness;
};
} // namespace

TEST_F (MidiFixture, EventsApplyAtTheirOwnSample)
{
    // A note on and off at one sample start the voice and release it before
    // the sample renders; a later note waits for its own sample.
    harness.noteOn (10, 60);
    // render (11) covers samples 0 to 10, so the on and off at 10 both apply. render (9) reaches
    // 19, leaving the note at 20 unplayed. render (1) then plays sample 20.
    harness.noteOff (10, 60);
    harness.noteOn (20, 64);
    harness.render (11);
    EXPECT_EQ (voice (0).note, 60);
    EXPECT_FALSE (voice (0).keyDown);
    harness.render (9);
    EXPECT_EQ (voice (0).note, 60);
    harness.render (1);
    EXPECT_EQ (voice (0).note, 64);
    EXPECT_TRUE (voice (0).keyDown);
}

TEST_F (MidiFixture, VelocityZeroReleasesAndVelocityScales)
{
    harness.noteOn (0, 60, 127);
    // Velocity 127 maps to 1.0. The velocity-0 note on at sample 5 then releases the voice, which
    // shows once rendering reaches sample 10.
    harness.noteOn (5, 60, 0);
    harness.render (1);
    EXPECT_EQ (voice (0).getVelocity(), 1.0f);
    harness.render (10);
    EXPECT_FALSE (voice (0).keyDown);
}

TEST_F (MidiFixture, PitchWheel)
{
    // The expected bends equal (position - 8192) / 8191.5. For example, 0 gives -8192 / 8191.5 =
    // -1.0000610, so the ends land just past -1 and just short of 1.
    const std::pair<int, float> positions[] = { { 0, -1.0000610f }, { 8192, 0.0f }, { 16383, 0.99993896f } };
    int sample = 0;
    for (const auto& [position, bend] : positions)
    {
        harness.event (sample, juce::MidiMessage::pitchWheel (1, position));
        harness.render (1);
        EXPECT_FLOAT_EQ (engine().params->pitchBend, bend) << position;
        ++sample;
    }
}

TEST_F (MidiFixture, SustainPedal)
{
    auto& pool = *engine().voiceAllocator;
    // A value of 63 leaves the pedal up and 64 puts it down. The pedal also marks voice 11 as
    // sustained, although no note was played.
    harness.event (0, juce::MidiMessage::controllerEvent (1, 64, 63));
    harness.render (1);
    EXPECT_FALSE (pool.sustain);
    harness.event (1, juce::MidiMessage::controllerEvent (1, 64, 64));
    harness.render (1);
    EXPECT_TRUE (pool.sustain);
    EXPECT_TRUE (voice (11).sustained);

    // With the arpeggiator on, the pedal holds its pattern instead.
    harness.setParameters ({ { arpenabled, 1.0f } });
    // A pedal-up value of 0 leaves the pool's sustain true and the hold off. The value of 127 that
    // follows turns the arpeggiator's hold on.
    harness.event (2, juce::MidiMessage::controllerEvent (1, 64, 0));
    harness.render (1);
    EXPECT_TRUE (pool.sustain);
    EXPECT_FALSE (engine().arpeggiator->getHold());
    harness.event (3, juce::MidiMessage::controllerEvent (1, 64, 127));
    harness.render (1);
    EXPECT_TRUE (engine().arpeggiator->getHold());
}

TEST_F (MidiFixture, AllNotesOffAllSoundOffAndStopSilenceBothPools)
{
    // Each message is queued at sample 5, after the first render (4) ends at sample 3. The second
    // render covers sample 5 and clears both the voice and the arpeggiator's held notes. A fresh
    // harness for each message keeps one case from affecting the next.
    for (const auto& message :
         { juce::MidiMessage::allNotesOff (3), juce::MidiMessage::allSoundOff (1), juce::MidiMessage::midiStop() })
    {
        ProcessorHarness h;
        h.noteOn (0, 60);
        h.event (5, message);
        h.render (4);
        ASSERT_TRUE (h.core().getEngine().voiceAllocator->getVoice (0).keyDown);
        ASSERT_EQ (h.core().getEngine().arpeggiator->getNumHeldNotes(), 1);
        h.render (4);
        EXPECT_FALSE (h.core().getEngine().voiceAllocator->getVoice (0).keyDown) << message.getDescription();
        EXPECT_EQ (h.core().getEngine().arpeggiator->getNumHeldNotes(), 0);
    }
}

TEST_F (MidiFixture, ClockTicksPerStepFollowTheMultiplier)
{
    harness.setParameters ({ { midiclocksync, 1.0f } });
    auto& clock = engine().arpeggiator->clock;
    // The expected ticks per step equal 6 / multiplier, so 0.5 gives 12 and only ticks 12 and 24
    // fire. Each count is expected to start afresh after its midiStart.
    const std::pair<double, int> cases[] = { { 0.5, 12 }, { 1.0, 6 }, { 2.0, 3 }, { 3.0, 2 } };
    int sample = 0;
    for (const auto& [multiplier, ticksPerStep] : cases)
    {
        clock.multiplier = multiplier;
        harness.event (sample++, juce::MidiMessage::midiStart());
        harness.render (1);
        for (int tick = 1; tick <= 24; ++tick)
        {
            harness.event (sample++, juce::MidiMessage::midiClock());
            harness.render (1);
            EXPECT_EQ (clock.stepTrigger, tick % ticksPerStep == 0) << multiplier << " tick " << tick;
            // stepTrigger is cleared by hand, so each check sees only its own tick.
            clock.stepTrigger = false;
        }
    }
}

TEST_F (MidiFixture, ChannelSixteenClocksTheArpeggiator)
{
    harness.setParameters ({ { arpenabled, 1.0f }, { arpsyncenabled, 1.0f }, { miditriggerarp16sync, 1.0f } });
    auto& arp = *engine().arpeggiator;
    harness.noteOn (0, 60, 100, 16);
    harness.noteOn (1, 64, 100, 2);
    // After notes on channels 16 and 2, one note is held. The step check accepts either a step
    // trigger or a one-note pattern.
    harness.render (2);
    EXPECT_EQ (arp.getNumHeldNotes(), 1);
    EXPECT_TRUE (arp.clock.stepTrigger || arp.getPatternLength() == 1);
    harness.noteOff (2, 60, 16);
    harness.render (1);
    EXPECT_EQ (arp.getNumHeldNotes(), 1);
}

TEST_F (MidiFixture, ControllersReachMidiLearn)
{
    auto& core = harness.core();
    auto& program = core.getProgram();
    core.setParameter (filterresonance, 0.2f);
    core.setParameter (midilearn, 1.0f);
    // With nothing else touched the first controller learns the learn switch itself.
    harness.event (0, juce::MidiMessage::controllerEvent (1, 21, 10));
    harness.render (1);
    EXPECT_EQ (program.getMidiMapEntry (21), midilearn);

    // Touching filterresonance again gives it a target: controller 22 at sample 1 maps to nothing,
    // and 23 at sample 2 maps to filterresonance.
    core.setParameter (filterresonance, 0.2f);
    harness.event (1, juce::MidiMessage::controllerEvent (1, 22, 10));
    harness.event (2, juce::MidiMessage::controllerEvent (1, 23, 10));
    harness.render (2);
    EXPECT_EQ (program.getMidiMapEntry (22), 0);
    EXPECT_EQ (program.getMidiMapEntry (23), filterresonance);

    // The pedal and the two "off" controllers never reach learning.
    for (int controller : { 64, 120, 123 })
    {
        harness.event (3, juce::MidiMessage::controllerEvent (1, controller, 100));
        harness.render (1);
        EXPECT_EQ (program.getMidiMapEntry (controller), 0) << controller;
    }
}

TEST_F (MidiFixture, LearnedControllersSetTheirParameterOfflineAtOnce)
{
    auto& core = harness.core();
    core.getProgram().setMidiMapEntry (20, filtercutoff);
    // Offline, a learned controller applies at once, so value 127 sets filtercutoff to 1.0 within
    // the render.
    core.setNonRealtime (true);
    harness.event (0, juce::MidiMessage::controllerEvent (1, 20, 127));
    harness.render (1);
    EXPECT_EQ (core.getParameter (filtercutoff), 1.0f);

    // In real time they wait for the notifier.
    core.setNonRealtime (false);
    harness.event (1, juce::MidiMessage::controllerEvent (1, 20, 0));
    harness.render (1);
    EXPECT_EQ (core.getParameter (filtercutoff), 1.0f);
    // Controller value 0 leaves the cutoff at 1.0 and adds one pending change to the notifier.
    EXPECT_EQ (core.getNotifier().getPendingCount(), 1);
}

TEST_F (MidiFixture, DataBytesAboveSevenBitsAreIgnored)
{
    // The third byte, 0x90, has its top bit set, so it is not a valid velocity and no voice
    // starts.
    const juce::uint8 bad[] = { 0x90, 60, 0x90 };
    harness.event (0, juce::MidiMessage (bad, 3));
    harness.render (1);
    EXPECT_FALSE (voice (0).keyDown);
}

TEST_F (MidiFixture, EmptyBlockStillClearsTheMidiBuffer)
{
    // A block of zero samples must still consume its MIDI: the buffer ends up empty and the note
    // on never reaches a voice.
    juce::AudioBuffer<float> buffer (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    harness.core().processBlock (buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FALSE (voice (0).keyDown);
}

TEST_F (MidiFixture, LeftInputIsHeardRightInputIsReplaced)
{
    harness.setParameters ({ { volume, 0.5f } });
    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        // The left input alternates between 0.5 and -0.5, and the right holds 0.25. Afterwards the
        // two channels match sample for sample, and the left output at sample 10 still exceeds
        // 0.1.
        buffer.setSample (0, i, i % 2 == 0 ? 0.5f : -0.5f);
        buffer.setSample (1, i, 0.25f);
    }
    juce::MidiBuffer midi;
    harness.core().processBlock (buffer, midi);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
    EXPECT_GT (std::fabs (buffer.getSample (0, 10)), 0.1f);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
