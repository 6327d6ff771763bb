#pragma once

#include "VoiceBank.h"

#include <memory>

class EngineParameters;
struct VoiceTuning;

// One note's sound generator as the pools see it: the rules that decide, at
// each note-on, whether the envelope restarts, whether the pitch glides and
// which velocity applies. Its sound state lives in a VoiceBank.
class Voice
{
public:
    // A voice of a pool keeps its state in the pool's bank, at its own index;
    // a voice built without a bank has one of its own and renders alone.
    Voice (float sampleRate, EngineParameters* params, int index, bool sendsMidi, VoiceBank* bank = nullptr);

    void setSampleRate (float sampleRate);
    void noteOn (int note, float velocity);
    void noteOff();
    void resetFilter();
    void reset();

    // Starts the filter and the DC high-pass afresh where their state is no
    // longer finite.
    void recoverIfNotFinite();

    // Before each sample, in voice order within a pool: a sounding voice steps
    // the shared cutoff smoother and hands its controls to its bank; a silent
    // one steps its envelope while that still runs.
    void prepareSample (const SharedVoiceControls& shared);

    // Renders a voice that has a bank of its own and adds its sample to both
    // accumulators.
    void render (float& left, float& right);

    bool isSilent() const { return bank.isSilent (bankIndex); }
    bool isHeld() const { return keyDown || sustained; }

    bool keyDown = false;
    bool sustained = false;
    int note = 60;

    AdsrState getEnvelopeState() const { return bank.getVoice (bankIndex).envelope.getState(); }
    float getPitch() const { return bank.getVoice (bankIndex).pitch; }
    float getGlidePitch() const { return bank.getVoice (bankIndex).glide.current; }
    float getVelocity() const { return bank.getVoice (bankIndex).velocity; }
    float getPitchSpread() const { return bank.getVoice (bankIndex).pitchSpread; }
    float getAttackSpread() const { return bank.getVoice (bankIndex).attackSpread; }
    float getDecaySpread() const { return bank.getVoice (bankIndex).decaySpread; }
    float getReleaseSpread() const { return bank.getVoice (bankIndex).releaseSpread; }

private:
    void seedSpread (int index);

    std::unique_ptr<VoiceBank> ownBank;
    VoiceBank& bank;
    int bankIndex; // this voice's place in its bank
    EngineParameters* params;
    bool sendsMidi;
    const VoiceTuning* tuning;
};
