/*
 * Tests the engine's arpeggiator by driving a SynthEngine with note-ons, note-offs and single
 * samples, then reading either the arpeggiator's pattern table or the note-on messages the engine
 * writes into a MidiOutBuffer. ArpRig builds one engine with a sustained, audible voice setup.
 * configure picks mode, octave range and special mode. pattern copies the table. playSteps renders
 * samples until enough note-ons appear. Each fixture owns a fresh rig, and the random test builds
 * a second rig to show that both produce the same order.
 */
#include "MidiOutBuffer.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// An engine with the arpeggiator on, playing a sustained saw.
struct ArpRig
{
    ArpRig()
    {
        // Values go straight into the engine's raw parameter array before any sample is processed.
        auto* p = engine.params->parameters;
        p[arpenabled] = 1.0f;
        p[vcamode] = 1.0f;
        p[dcosawenabled] = 1.0f;
        p[volume] = 1.0f;
        engine.params->adsrSustain = 1.0f;
    }

    Arpeggiator& arp() { return *engine.arpeggiator; }

    // Mode and range are written as parameters, while the special mode goes through a setter. The
    // cases in PatternTable show the values used: mode 1 is up, 0 is down and 0.5 is up and down.
    // Range 0, 0.5 and 1 give one, two and three octaves.
    void configure (float mode, float range, float special)
    {
        engine.params->parameters[arpmode] = mode;
        engine.params->parameters[arprange] = range;
        arp().setSpecialMode (special);
    }

    std::vector<int> pattern()
    {
        std::vector<int> p;
        for (int i = 0; i < arp().getPatternLength(); ++i)
            p.push_back (arp().getPatternEntry (i));
        return p;
    }

    // Notes of the next steps, read from the MIDI the voices send.
    std::vector<int> playSteps (int steps)
    {
        std::vector<int> notes;
        // The guard stops after twenty seconds of audio, so a rig that never steps returns fewer
        // notes instead of hanging. ExternalTriggerWithoutClockNeverSteps relies on this and
        // expects an empty result.
        for (int guard = 0; (int) notes.size() < steps && guard < 20 * 44100; ++guard)
        {
            float l = 0.0f, r = 0.0f;
            engine.processSample (l, r);
            for (const auto m : out.events)
                if (m.getMessage().isNoteOn())
                    notes.push_back (m.getMessage().getNoteNumber());
            // Clearing after every sample means each note-on is counted exactly once.
            out.events.clear();
        }
        return notes;
    }

    MidiOutBuffer out;
    // Members are built in declaration order, so out already exists when the engine takes its
    // address.
    SynthEngine engine { 44100.0f, &out };
};

// Merging the gtest base with the rig lets TEST_F bodies call arp, configure and playSteps
// directly.
struct ArpFixture : public ::testing::Test, public ArpRig
{
};
} // namespace

TEST_F (ArpFixture, PatternTable)
{
    struct Case
    {
        const char* name;
        float mode, range, special;
        std::vector<int> keys;
        std::vector<int> expected;
    };
    const std::vector<int> ceg { 60, 64, 67 };
    const Case cases[] = {
        { "up", 1.0f, 0.0f, 0.0f, ceg, { 60, 64, 67 } },
        { "up two octaves", 1.0f, 0.5f, 0.0f, ceg, { 60, 64, 67, 72, 76, 79 } },
        { "down two octaves", 0.0f, 0.5f, 0.0f, ceg, { 67, 64, 60, 55, 52, 48 } },
        { "up and down", 0.5f, 0.0f, 0.0f, ceg, { 60, 64, 67, 64 } },
        { "up and down two octaves", 0.5f, 0.5f, 0.0f, ceg, { 60, 64, 67, 72, 76, 79, 76, 72, 67, 64 } },
        { "up and down two keys", 0.5f, 0.0f, 0.0f, { 60, 64 }, { 60, 64 } },
        { "as played", 1.0f, 0.0f, 1.0f / 3.0f, ceg, { 67, 64, 60 } },
        { "up and down II", 0.0f, 0.0f, 1.0f, ceg, { 60, 64, 67, 67, 64, 60 } },
        { "down three octaves", 0.0f, 1.0f, 0.0f, { 60 }, { 60, 48, 36 } },
    };
    for (const auto& c : cases)
    {
        // Each case starts from a reset arpeggiator and releases its keys at the end, so no case
        // sees keys left from the one before.
        arp().reset();
        configure (c.mode, c.range, c.special);
        for (int key : c.keys)
            engine.noteOn (key, 1.0f);
        // The table shows the turnaround rules. Plain up and down on C E G gives 60 64 67 64 and
        // repeats neither end. With two keys it collapses to 60 64. Up and down II repeats both
        // ends: 60 64 67 67 64 60. Extra octaves add or subtract 12 per octave, so two octaves
        // down runs 67 64 60 55 52 48.
        EXPECT_EQ (pattern(), c.expected) << c.name;
        for (int key : c.keys)
            engine.noteOff (key);
    }
}

TEST_F (ArpFixture, PlaysUpAndDownInOrder)
{
    configure (0.5f, 0.0f, 0.0f);
    for (int key : { 60, 64, 67 })
        engine.noteOn (key, 0.3f);
    // Nine steps cover two full passes of the four-step table plus one more, which shows the wrap
    // from 64 back to 60.
    EXPECT_EQ (playSteps (9), (std::vector<int> { 60, 64, 67, 64, 60, 64, 67, 64, 60 }));
}

TEST_F (ArpFixture, RandomOrderNeverRepeatsAnIndex)
{
    // This selects three octaves and random order. The size check below confirms that all 200
    // steps arrived within the guard of playSteps.
    configure (1.0f, 1.0f, 2.0f / 3.0f);
    arp().clock.setFreeRate (1.0f);
    for (int key : { 60, 62, 64, 65, 67 })
        engine.noteOn (key, 1.0f);
    const auto steps = playSteps (200);
    ASSERT_EQ (steps.size(), 200u);
    // The five keys over three octaves give fifteen distinct notes. Equal neighbouring notes can
    // therefore only mean that the same index was drawn twice in a row.
    int repeats = 0;
    for (size_t i = 1; i < steps.size(); ++i)
        repeats += steps[i] == steps[i - 1] ? 1 : 0;
    EXPECT_EQ (repeats, 0);

    // Fixed seed: the same order every time.
    ArpRig again;
    again.configure (1.0f, 1.0f, 2.0f / 3.0f);
    again.arp().clock.setFreeRate (1.0f);
    for (int key : { 60, 62, 64, 65, 67 })
        again.engine.noteOn (key, 1.0f);
    EXPECT_EQ (again.playSteps (200), steps);
}

TEST_F (ArpFixture, RandomWithOneNotePlaysIt)
{
    configure (1.0f, 0.0f, 2.0f / 3.0f);
    engine.noteOn (60, 1.0f);
    // Random order over a single entry must still play that entry on every step instead of
    // stalling.
    EXPECT_EQ (playSteps (5), (std::vector<int> (5, 60)));
}

TEST_F (ArpFixture, VoicesRotateWhenTheNoteChanges)
{
    configure (1.0f, 0.0f, 0.0f);
    // Each step changes the note, and the current voice advances by one modulo the count. With
    // four voices the sequence is 1, 2, 3, 0, 1, 2.
    arp().voiceCount = 4;
    for (int key : { 60, 62, 64, 65 })
        engine.noteOn (key, 1.0f);
    std::vector<int> used;
    for (int step = 0; step < 6; ++step)
    {
        playSteps (1);
        used.push_back (arp().getCurrentVoice());
    }
    EXPECT_EQ (used, (std::vector<int> { 1, 2, 3, 0, 1, 2 }));

    arp().voiceCount = 1;
    playSteps (3);
    // With one voice, the current voice stays at 0 after further steps.
    EXPECT_EQ (arp().getCurrentVoice(), 0);
}

TEST_F (ArpFixture, StepsSendMidiAtFullVelocityUnlessTriggered)
{
    configure (1.0f, 0.0f, 0.0f);
    // An empty pattern primes the clock, so the first key steps at once.
    float l = 0.0f, r = 0.0f;
    engine.processSample (l, r);
    engine.noteOn (60, 0.2f);
    engine.processSample (l, r);
    // Only the note-on is sent, at 127, even though the key was struck at 0.2.
    ASSERT_EQ (out.events.getNumEvents(), 1);
    EXPECT_EQ ((*out.events.begin()).getMessage().getVelocity(), 127);
    out.events.clear();

    // 0.5 × 127 = 63.5, and the check below expects 63 for the triggered step.
    arp().triggerVelocity = 0.5f;
    arp().clock.resync = true;
    engine.processSample (l, r);
    for (const auto m : out.events)
        if (m.getMessage().isNoteOn())
        {
            EXPECT_EQ (m.getMessage().getVelocity(), 63);
        }
    // After the triggered step, triggerVelocity is back at 1.0, so it lowered only that step.
    EXPECT_EQ (arp().triggerVelocity, 1.0f);
}

TEST_F (ArpFixture, ReleasingTheLastKeySendsOneNoteOff)
{
    configure (1.0f, 0.0f, 0.0f);
    engine.noteOn (60, 1.0f);
    playSteps (2);
    out.events.clear();
    engine.noteOff (60);
    // One second after the last key is released, exactly one note-off and no new note-on must have
    // been sent.
    for (int i = 0; i < 44100; ++i)
    {
        float l = 0.0f, r = 0.0f;
        engine.processSample (l, r);
    }
    int offs = 0, ons = 0;
    for (const auto m : out.events)
    {
        offs += m.getMessage().isNoteOff() ? 1 : 0;
        ons += m.getMessage().isNoteOn() ? 1 : 0;
    }
    EXPECT_EQ (offs, 1);
    EXPECT_EQ (ons, 0);
}

TEST_F (ArpFixture, ResetSendsNoNoteOffs)
{
    configure (1.0f, 0.0f, 0.0f);
    engine.noteOn (60, 1.0f);
    playSteps (1);
    out.events.clear();
    // After reset, a sample produces no events at all, not even a note-off for the note that was
    // sounding.
    arp().reset();
    float l = 0.0f, r = 0.0f;
    engine.processSample (l, r);
    EXPECT_EQ (out.events.getNumEvents(), 0);
}

TEST_F (ArpFixture, HoldKeepsThePatternUntilANewKey)
{
    configure (1.0f, 0.0f, 0.0f);
    // While hold is on, releasing every key keeps the pattern. The first new key after that
    // replaces the pattern instead of adding to it. Turning hold off while 67 is down keeps 67,
    // and releasing it empties the table.
    arp().setHold (true);
    for (int key : { 60, 64 })
        engine.noteOn (key, 1.0f);
    engine.noteOff (60);
    engine.noteOff (64);
    EXPECT_EQ (pattern(), (std::vector<int> { 60, 64 }));
    engine.noteOn (67, 1.0f);
    EXPECT_EQ (pattern(), (std::vector<int> { 67 }));
    arp().setHold (false);
    EXPECT_EQ (pattern(), (std::vector<int> { 67 }));
    engine.noteOff (67);
    EXPECT_TRUE (pattern().empty());
}

TEST_F (ArpFixture, ManyKeysKeepTheNewestThatFit)
{
    // This selects up and down II over three octaves with all 128 keys held. Each kept key then
    // appears three times going up and three times going down, so the table holds 6 ×
    // maxPatternKeys entries. The lowest entry is the oldest of the newest maxPatternKeys keys,
    // which is 128 − maxPatternKeys.
    configure (0.5f, 1.0f, 1.0f);
    for (int key = 0; key < 128; ++key)
        engine.noteOn (key, 1.0f);
    EXPECT_EQ (arp().getPatternLength(), 6 * Arpeggiator::maxPatternKeys);
    EXPECT_EQ (pattern().front(), 127 - Arpeggiator::maxPatternKeys + 1);
    // Octaves above the top note still play, without MIDI beyond note 127.
    for (int i = 0; i < 5 * 44100; ++i)
    {
        float l = 0.0f, r = 0.0f;
        engine.processSample (l, r);
        ASSERT_TRUE (std::isfinite (l));
    }
    // The upper octaves of keys near 127 would go past the MIDI range, yet no message may carry a
    // note number above 127.
    for (const auto m : out.events)
        ASSERT_LE (m.getMessage().getNoteNumber(), 127);
}

TEST_F (ArpFixture, ExternalTriggerWithoutClockNeverSteps)
{
    configure (1.0f, 0.0f, 0.0f);
    // With the external trigger on and synced, but no clock arriving, playSteps runs to its guard
    // and returns nothing.
    arp().clock.externalTrigger = true;
    arp().clock.synced = true;
    engine.noteOn (60, 1.0f);
    EXPECT_TRUE (playSteps (1).empty());
}

TEST_F (ArpFixture, PanicLeavesNothingForARebuildToBringBack)
{
    configure (1.0f, 0.0f, 0.0f);
    arp().setHold (true);
    for (int key : { 48, 55, 60 })
        engine.noteOn (key, 1.0f);
    for (int key : { 48, 55, 60 })
        engine.noteOff (key);
    // Hold is still on with every key released. The test expects the table to stay empty after the
    // rebuild below, so reset must drop the held keys, or 48 55 60 would come back.
    arp().reset();
    engine.params->parameters[arpmode] = 0.0f;
    engine.rebuildArpPattern();
    EXPECT_TRUE (pattern().empty());
}
