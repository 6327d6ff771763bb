#pragma once

#include "Dco.h"

class EngineParameters;

// What every voice of a pool reads from the parameter block for one sample,
// taken once per sample instead of once per voice.
struct SharedVoiceControls
{
    explicit SharedVoiceControls (const EngineParameters& params);

    // Envelope times before each voice's spreads, and the sustain level.
    float attack, decay, sustain, release;
    float portamentoAmount;
    bool glideEnabled;
    DcoControls dco;
    bool envelopeMode; // the amplifier follows the envelope, else the gate
    float lfoCutoff;   // LFO filter modulation times "Filter Modulation"
    float keyTracking; // "Filter Keyb"
    float velocityEnvelope;
    float filterEnvelope;
    bool envelopeRaises; // "Filter Env Mode": the envelope adds to the cutoff
    float resonance;
    float velocityVolume; // "Velocity Volume" q, with 1 - q beside it
    float velocityVolumeRest;
};
