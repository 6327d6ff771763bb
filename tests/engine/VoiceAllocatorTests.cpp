/*
 * Drives a SynthEngine's VoiceAllocator and checks several behaviours. It checks which voice each
 * new note lands on and the order of the playing list after a steal. It also checks the mono
 * held-note stack, the sustain pedal against reset, and a chord struck on the first sample. play()
 * runs a space-separated script of note, pedal and render steps in order. voicePlaying() reports
 * which voice holds a key for a note.
 */
#include "MidiOutBuffer.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An engine playing a sustained saw, with a long release so released voices
// keep sounding.
struct AllocatorFixture : public ::testing::Test
{
    AllocatorFixture()
    {
        auto* p = engine.params->parameters;
        p[vcamode] = 1.0f;
        p[dcosawenabled] = 1.0f;
        p[filtercutoff] = 1.0f;
        p[volume] = 1.0f;
        // Full sustain keeps held voices at a steady level, so only releases and steals change
        // which voices count as free.
        engine.params->adsrSustain = 1.0f;
        engine.params->adsrRelease = 0.1f;
    }

    // The engine's allocator, reached through its voiceAllocator pointer.
    VoiceAllocator& pool() { return *engine.voiceAllocator; }

    // A small script: "+60" note on, "-60" note off, "r100" render, "p+"/"p-" pedal.
    void play (const std::string& script)
    {
        // Tokens are split at single spaces. Only "r" tokens advance time, so consecutive note
        // tokens land on the same sample.
        size_t i = 0;
        while (i < script.size())
        {
            const size_t end = std::min (script.find (' ', i), script.size());
            const auto token = script.substr (i, end - i);
            i = end + 1;
            if (token == "p+" || token == "p-")
            {
                // Both the allocator's flag and the voices' sustained state are set, mirroring a
                // pedal event.
                pool().sustain = token == "p+";
                pool().setSustained (pool().sustain);
            }
            else if (token[0] == '+')
                engine.noteOn (std::stoi (token.substr (1)), 0.8f);
            else if (token[0] == '-')
                engine.noteOff (std::stoi (token.substr (1)));
            else if (token[0] == 'r')
                for (int n = std::stoi (token.substr (1)); n > 0; --n)
                {
                    float l = 0.0f, r = 0.0f;
                    engine.processSample (l, r);
                }
        }
    }

    // Returns the lowest voice index whose key is down on this note, or −1. A voice that is only
    // pedal-held or releasing does not count.
    int voicePlaying (int note)
    {
        for (int v = 0; v < VoiceAllocator::numVoices; ++v)
            if (pool().getVoice (v).note == note && pool().getVoice (v).keyDown)
                return v;
        return -1;
    }

    MidiOutBuffer midiOut;
    SynthEngine engine { 44100.0f, &midiOut };
};
} // namespace

TEST_F (AllocatorFixture, PolyphonicRules)
{
    struct Case
    {
        const char* name;
        int voices;
        const char* script;
        int note;
        int expectedVoice;
    };
    // The r10 gaps between notes give each voice a distinct age, so "oldest" is well defined.
    const Case cases[] = {
        { "first note takes voice 0", 4, "+60", 60, 0 },
        { "silent voices by lowest index", 4, "+60 r10 +62 r10 +64", 64, 2 },
        { "a repeated note keeps its voice", 4, "+60 r10 +62 r10 -60 r10 +60", 60, 0 },
        { "all held: the oldest is stolen", 4, "+60 r10 +62 r10 +64 r10 +65 r10 +67", 67, 0 },
        { "a released voice goes before held ones", 4, "+60 r10 +62 r10 +64 r10 +65 r10 -64 r10 +67", 67, 2 },
        { "the oldest released voice goes first", 4, "+60 r10 +62 r10 +64 r10 +65 r10 -64 r10 -62 r10 +67", 67, 1 },
        { "pedal-held voices are stolen first", 2, "+60 r10 p+ +62 r10 -62 r10 +64", 64, 1 },
        { "a silent gap is refilled at its index", 4, "+60 r10 +62 r10 +64 r10 -62 r120000 +67", 67, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from a reset pool with the pedal up, renders 50000 samples, and only
        // then sets the active voice count.
        pool().reset();
        pool().sustain = false;
        pool().setSustained (false);
        play ("r50000");
        // Caps how many voices the allocator may use, so cases with two or four voices reach
        // stealing quickly.
        pool().activeVoiceCount = c.voices;
        play (c.script);
        EXPECT_EQ (voicePlaying (c.note), c.expectedVoice);
    }
}

// After 60, 62, 64 and 65 fill voices 0 to 3, note 67 steals voice 0 as the oldest. The list then
// reads 0, 3, 2, 1: the stolen voice moves to the front and the others stay newest first.
TEST_F (AllocatorFixture, StolenOrderMovesVoicesToTheFront)
{
    pool().activeVoiceCount = 4;
    play ("+60 r10 +62 r10 +64 r10 +65 r10 +67");
    ASSERT_EQ (pool().getNumPlaying(), 4);
    // Voice 0 took 67 and moved to the front; the rest keep their order.
    EXPECT_EQ (pool().getPlaying (0), &pool().getVoice (0));
    EXPECT_EQ (pool().getPlaying (1), &pool().getVoice (3));
    EXPECT_EQ (pool().getPlaying (3), &pool().getVoice (1));
}

TEST_F (AllocatorFixture, MonoHeldNoteStack)
{
    pool().activeVoiceCount = 1;
    Voice& v = pool().getVoice (0);

    // With one voice, each new key retunes voice 0 and pushes onto the held stack. Releasing the
    // top key returns to the most recent key still held.
    play ("+57 r10 +59 r10 +60 r10");
    EXPECT_EQ (v.note, 60);
    play ("-60");
    EXPECT_EQ (v.note, 59);
    EXPECT_TRUE (v.keyDown);
    // Releasing 57, which is not the sounding note, only removes it from the stack; 59 keeps
    // playing.
    play ("-57");
    EXPECT_EQ (v.note, 59);
    play ("-59");
    EXPECT_FALSE (v.keyDown);

    // A key pressed twice and released once is still held.
    play ("+57 +57 -57");
    // The stack holds both presses of 57 and the release removes one, so one entry is left and the
    // key stays down.
    EXPECT_TRUE (v.keyDown);
    EXPECT_EQ (pool().getNumHeldNotes(), 1);
}

TEST_F (AllocatorFixture, MonoStackDropsItsOldestEntryWhenFull)
{
    pool().activeVoiceCount = 1;
    // i % 128 keeps every note a valid MIDI number while pushing capacity + 10 notes.
    for (int i = 0; i < VoiceAllocator::heldNotesCapacity + 10; ++i)
        engine.noteOn (i % 128, 0.5f);
    EXPECT_EQ (pool().getNumHeldNotes(), VoiceAllocator::heldNotesCapacity);
    // Entry 0 is the newest note, (capacity + 9) % 128, so the count stays at capacity by
    // discarding from the other end.
    EXPECT_EQ (pool().getHeldNote (0), (VoiceAllocator::heldNotesCapacity + 9) % 128);
}

TEST_F (AllocatorFixture, PedalHoldsAndResetClearsVoicesButNotThePedal)
{
    pool().activeVoiceCount = 4;
    play ("p+ +60 r10 -60");
    float l = 0.0f, r = 0.0f;
    // true here means the released, pedal-held voice still sounds.
    EXPECT_TRUE (pool().process (l, r));
    pool().reset();
    // reset() clears each voice's sustained flag and silences it, but leaves the allocator's pedal
    // flag as it was.
    EXPECT_TRUE (pool().sustain);
    EXPECT_FALSE (pool().getVoice (0).sustained);
    EXPECT_FALSE (pool().process (l, r));
}

TEST_F (AllocatorFixture, ChordOnTheFirstSamplePlaysEveryNote)
{
    pool().activeVoiceCount = 6;
    // No samples are rendered between the four note-ons, so all of them must be assigned within
    // the same sample.
    play ("+60 +64 +67 +71");
    for (int note : { 60, 64, 67, 71 })
        EXPECT_GE (voicePlaying (note), 0) << note;
}
