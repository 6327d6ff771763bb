#pragma once

#include "Adsr.h"
#include "Dco.h"
#include "OnePoleHighPass.h"
#include "PortamentoGlide.h"
#include "VcaGate.h"
#include "VcfBank.h"

#include <memory>

class EngineParameters;
struct VoiceTuning;

// One note's sound: oscillators, ladder filter, envelope, glide, a fixed DC
// high-pass and an amplifier driven by the envelope or by a short gate.
class Voice
{
public:
    // A voice of a pool filters in the pool's bank, at its own index; a voice
    // built without a bank has a filter of its own.
    Voice (float sampleRate, EngineParameters* params, int index, bool sendsMidi, VcfBank* filterBank = nullptr);

    void setSampleRate (float sampleRate);
    void noteOn (int note, float velocity);
    void noteOff();
    void resetFilter();
    void reset();

    // Resets the filter and the DC high-pass where their state is no longer finite.
    void recoverIfNotFinite();

    // Adds this voice's sample to both accumulators.
    void render (float& left, float& right);

    // The same in two halves, so a pool can filter its voices side by side:
    // the part up to the filter (false when the voice is silent), then the rest.
    bool renderUpToFilter (float& filterInput, float& cutoff);
    void renderFromFilter (float filtered, float& left, float& right);

    bool isSilent() const { return gate.open == 0.0f && ! (gate.level > 0.0f); }
    bool isHeld() const { return keyDown || sustained; }

    bool keyDown = false;
    bool sustained = false;
    int note = 60;

    const Adsr& getEnvelope() const { return envelope; }
    float getPitch() const { return pitch; }
    float getGlidePitch() const { return glide.current; }
    float getVelocity() const { return velocity; }
    float getPitchSpread() const { return pitchSpread; }
    float getAttackSpread() const { return attackSpread; }
    float getDecaySpread() const { return decaySpread; }
    float getReleaseSpread() const { return releaseSpread; }

private:
    float tickEnvelope();
    float filterCutoff (float cutoffOffset);
    void seedSpread (int index);

    Dco dco;
    Adsr envelope;
    VcaGate gate;
    PortamentoGlide glide;
    std::unique_ptr<VcfBank> ownFilter;
    VcfBank& filter;
    int filterIndex;
    OnePoleHighPass highPass;
    float currentEnvelope = 0.0f;
    float pitch = 0.0f;
    float velocity = 0.0f;
    float pitchSpread = 0.0f;
    float attackSpread = 0.0f;
    float decaySpread = 0.0f;
    float releaseSpread = 0.0f;
    EngineParameters* params;
    bool sendsMidi;
    const VoiceTuning* tuning;
};
