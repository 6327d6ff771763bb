/*
 * Tests single Voice objects directly. It checks their fixed per-index spread factors and that
 * they stay silent until their first note. It checks how portamento mode and the arpeggiator
 * decide envelope restart, kept velocity and glide start, and the glide from 42 on a first note in
 * mode 2. It also checks self-oscillation at full resonance and the MIDI notes an arpeggiator
 * voice sends. The fixture's parameters give a full-cutoff saw with full sustain; render() runs
 * samples and discards them.
 */
#include "EngineParameters.h"
#include "MidiOutBuffer.h"
#include "SynthEngine.h"
#include "Voice.h"

#include <gtest/gtest.h>

namespace
{
struct VoiceFixture : public ::testing::Test
{
    VoiceFixture()
    {
        auto* p = params.parameters;
        p[vcamode] = 1.0f;
        p[dcosawenabled] = 1.0f;
        p[filtercutoff] = 1.0f;
        p[volume] = 1.0f;
        params.adsrSustain = 1.0f;
        params.adsrRelease = 0.3f;
    }

    // Runs the voice for the given number of samples, throwing the output away.
    void render (Voice& v, int samples)
    {
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < samples; ++i)
            v.render (l, r);
    }

    MidiOutBuffer midiOut;
    EngineParameters params { 44100.0f, &midiOut };
};
} // namespace

TEST_F (VoiceFixture, SpreadsFollowTheIndexInBothPools)
{
    // Voices 0 and "same" share an index but differ in sample rate and final flag; "other" differs
    // only in index.
    Voice first (44100.0f, &params, 0, false), same (48000.0f, &params, 0, true), other (44100.0f, &params, 1, false);
    EXPECT_FLOAT_EQ (first.getPitchSpread(), 0.9999551177f);
    EXPECT_FLOAT_EQ (first.getAttackSpread(), 0.9735572338f);
    EXPECT_FLOAT_EQ (first.getDecaySpread(), 1.0592608452f);
    EXPECT_FLOAT_EQ (first.getReleaseSpread(), 0.8297494650f);
    // The release spread depends on the index alone, not on the rate or flag.
    EXPECT_EQ (first.getReleaseSpread(), same.getReleaseSpread());
    EXPECT_FLOAT_EQ (other.getDecaySpread(), 0.8773217201f);
}

TEST_F (VoiceFixture, FreshVoicesAreSilentUntilTheyGetANote)
{
    Voice v (44100.0f, &params, 3, false);
    EXPECT_TRUE (v.isSilent());
    v.noteOn (60, 1.0f);
    EXPECT_FALSE (v.isSilent());
}

TEST_F (VoiceFixture, PortamentoModesDecideRestartGlideAndVelocity)
{
    struct Case
    {
        const char* name;
        // 0, 0.5 and 1 select modes 0, 1 and 2. A glideFrom of −1 means the glide pitch must not
        // change on the second note-on.
        float mode; // "Portamento Mode" value
        float arp;  // "ARP Enabled"
        bool keyStillDown;
        bool restarts;
        float velocityAfter;
        float glideFrom; // glide pitch right after the second note-on
    };
    // First note 60 at velocity 0.8, then note 72 at 0.4 after 2000 samples.
    const Case cases[] = {
        { "mode 0 jumps and restarts", 0.0f, 0.0f, true, true, 0.4f, 72.0f },
        { "mode 1 legato glides on", 0.5f, 0.0f, true, false, 0.8f, -1.0f },
        { "mode 1 after release jumps", 0.5f, 0.0f, false, true, 0.4f, 72.0f },
        { "mode 2 after release glides", 1.0f, 0.0f, false, true, 0.4f, -1.0f },
        { "mode 1 with arpeggiator restarts", 0.5f, 1.0f, true, true, 0.4f, -1.0f },
    };

    for (const auto& c : cases)
    {
        params.parameters[portamentomode] = c.mode;
        params.parameters[arpenabled] = c.arp;
        Voice v (44100.0f, &params, 0, false);
        v.noteOn (60, 0.8f);
        render (v, 2000);
        if (! c.keyStillDown)
        {
            v.noteOff();
            render (v, 10);
        }
        EXPECT_FALSE (v.isSilent()) << c.name;
        const auto stateBefore = v.getEnvelopeState();
        const float glideBefore = v.getGlidePitch();
        v.noteOn (72, 0.4f);
        // A voice still in its attack passes the restart check either way.
        EXPECT_EQ (v.getEnvelopeState() == AdsrState::Attack, c.restarts || stateBefore == AdsrState::Attack) << c.name;
        EXPECT_EQ (v.getVelocity(), c.velocityAfter) << c.name;
        // When the mode jumps, the glide pitch is set straight to the new note, 72.
        EXPECT_EQ (v.getGlidePitch(), c.glideFrom < 0.0f ? glideBefore : c.glideFrom) << c.name;
    }
}

TEST_F (VoiceFixture, FirstNoteInModeTwoGlidesFromFortyTwo)
{
    params.parameters[portamentomode] = 1.0f;
    Voice v (44100.0f, &params, 0, false);
    v.noteOn (60, 1.0f);
    // The first note in mode 2 starts its glide at 42 and moves toward 60 from the first rendered
    // sample.
    EXPECT_EQ (v.getGlidePitch(), 42.0f);
    render (v, 1);
    EXPECT_GT (v.getGlidePitch(), 42.0f);
}

TEST_F (VoiceFixture, ResetFilterStartsStagesForSelfOscillation)
{
    // Full resonance rings on its own after a reset; just below it stays silent.
    for (const auto& [resonance, ringing] : { std::pair { 1.0f, true }, std::pair { 0.999f, false } })
    {
        // The saw is off and the cutoff is half, so any output over the 0.1 s window comes from
        // the filter ringing on its own.
        params.resonance = resonance;
        params.parameters[dcosawenabled] = 0.0f;
        params.parameters[filtercutoff] = 0.5f;
        Voice v (44100.0f, &params, 0, false);
        v.noteOn (60, 1.0f);
        float peak = 0.0f;
        for (int i = 0; i < 4410; ++i)
        {
            float l = 0.0f, r = 0.0f;
            v.render (l, r);
            peak = std::max (peak, std::fabs (l));
        }
        // A peak above 1e-3 counts as ringing.
        EXPECT_EQ (peak > 1e-3f, ringing) << resonance;
    }
}

// The final constructor argument is true here, so this voice sends its notes as MIDI messages.
TEST_F (VoiceFixture, ArpeggiatorVoicesSendTheirNotes)
{
    Voice v (44100.0f, &params, 0, true);
    v.noteOn (60, 1.0f);
    midiOut.samplePosition = 5;
    // The note-off for 60 gets timestamp 5, taken from the buffer's samplePosition at the moment
    // note 64 arrives.
    v.noteOn (64, 0.5f);
    v.noteOff();
    std::vector<juce::MidiMessage> sent;
    for (const auto m : midiOut.events)
        sent.push_back (m.getMessage());
    ASSERT_EQ (sent.size(), 4u);
    EXPECT_TRUE (sent[0].isNoteOn() && sent[0].getNoteNumber() == 60 && sent[0].getVelocity() == 127);
    EXPECT_TRUE (sent[1].isNoteOff() && sent[1].getNoteNumber() == 60 && sent[1].getTimeStamp() == 5);
    // Velocity 0.5 becomes MIDI velocity 63, from 0.5 × 127 = 63.5 with the fraction dropped;
    // velocity 1.0 gives 127.
    EXPECT_TRUE (sent[2].isNoteOn() && sent[2].getNoteNumber() == 64 && sent[2].getVelocity() == 63);
    // Note-offs carry velocity 127.
    EXPECT_TRUE (sent[3].isNoteOff() && sent[3].getNoteNumber() == 64 && sent[3].getVelocity() == 127);
    for (const auto& m : sent)
        EXPECT_EQ (m.getChannel(), 1);
}
