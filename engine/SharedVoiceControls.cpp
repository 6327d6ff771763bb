/*
 * Gathers the engine's parameters and derived values into plain fields in one pass. Button floats
 * become bools and levers become positions through leverPosition, so each stored sound plays as
 * the panel shows it.
 */
#include "SharedVoiceControls.h"

#include "EngineParameters.h"
#include "ParameterIndex.h"

#include <cmath>

SharedVoiceControls::SharedVoiceControls (const EngineParameters& params)
{
    const float* p = params.parameters;

    attack = params.adsrAttack;
    decay = params.adsrDecay;
    sustain = params.adsrSustain;
    release = params.adsrRelease;
    portamentoAmount = p[portamentointensity];
    // Any nonzero "Portamento Mode" enables the glide.
    glideEnabled = p[portamentomode] > 0.0f;

    // Whole semitones from 0 to 12; the +0.01 keeps a value like 5/12, which can give 4.9999 × 12,
    // on 5.
    dco.bend = std::floor (p[controlbenderdco] * 12.0f + 0.01f) * params.pitchBend;
    dco.lfoPitch = params.lfoValue * 6.0f * p[dcolfovalue];
    // Centred, so a stored 0.5 means no offset and the range is -0.5..0.5.
    dco.tuneOffset = p[masterfinetune] - 0.5f;
    dco.transpose = (float) params.keyTranspose + params.octaveTranspose;
    dco.pulseOn = p[dcopulseenabled] > 0.5f;
    dco.sawOn = p[dcosawenabled] > 0.5f;
    dco.subOn = p[dcosuboscenabled] > 0.5f;
    dco.pwmAmount = p[dcopwmvalue];
    dco.pwmMode = leverPosition (dcopwmmode, p[dcopwmmode]);
    dco.lfoTriangle = params.lfoTriangle;
    dco.subVolume = p[dcosuboscvolume];
    dco.noiseLevel = params.noiseLevel;

    // 0.5 itself already counts as up here.
    envelopeMode = leverPosition (vcamode, p[vcamode]) == 1;
    lfoCutoff = params.lfoFilterModulation * p[filtermodulationvalue];
    keyTracking = p[filterkeyboardvalue];
    velocityEnvelope = p[controlvelocityenvelope];
    filterEnvelope = p[filterenvelopevalue];
    // Up only strictly above 0.5.
    envelopeRaises = leverPosition (filterenvelopemode, p[filterenvelopemode]) == 1;
    resonance = params.resonance;
    velocityVolume = p[controlvelocityvolume];
    // Computed once here instead of in every voice.
    velocityVolumeRest = 1.0f - velocityVolume;
}
