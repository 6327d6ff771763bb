#include "Voice.h"

#include "EngineParameters.h"
#include "MidiOutBuffer.h"
#include "ParameterIndex.h"

#include <cmath>
#include <cstdint>

namespace
{
// The arpeggiator's octaves can carry a note beyond MIDI's range; such notes
// sound but are not sent.
inline bool isMidiNote (int n)
{
    return n >= 0 && n <= 127;
}

// Tuning records from a document may push a factor below zero, which would make
// the envelope diverge, or to an overflow, which would make it NaN.
inline float envelopeTime (float t)
{
    return t > 0.0f ? std::fmin (t, 1.0e6f) : 0.0f;
}
} // namespace

Voice::Voice (float sampleRate, EngineParameters* p, int index, bool midi, VcfBank* filterBank)
    : dco (sampleRate, p), envelope (sampleRate), glide (sampleRate),
      ownFilter (filterBank == nullptr ? std::make_unique<VcfBank> (1, sampleRate) : nullptr),
      filter (filterBank == nullptr ? *ownFilter : *filterBank), filterIndex (filterBank == nullptr ? 0 : index),
      params (p), sendsMidi (midi)
{
    highPass.coefficient = 0.9997f;
    setSampleRate (sampleRate);
    seedSpread (index);
    tuning = &params->voiceTunings[index];
}

void Voice::seedSpread (int index)
{
    std::uint32_t s = (std::uint32_t) index;
    auto draw = [&s]
    {
        s = s * 214013u + 2531011u;
        return (float) ((s >> 16) & 32767u);
    };
    const float r1 = draw(), r2 = draw(), r3 = draw(), r4 = draw();
    pitchSpread = (r1 / 32767.0f - 0.5f) * 0.00009f + 1.0f;
    attackSpread = (r2 / 32767.0f - 0.5f) * 0.1f + 1.0f;
    decaySpread = (r3 / 32767.0f - 0.5f) * 0.4f + 1.0f;
    releaseSpread = (r4 / 32767.0f - 0.5f) * 0.4f + 1.0f;
}

void Voice::setSampleRate (float sampleRate)
{
    dco.setSampleRate (sampleRate);
    filter.setSampleRate (filterIndex, sampleRate);
    envelope.setSampleRate (sampleRate);
    gate.setSampleRate (sampleRate);
    gate.level = 0.0f;
    // A held voice sounds its note again from the attack; a voice holding no
    // note stays silent, so every voice is free for the next chord at once.
    gate.open = isHeld() ? 1.0f : 0.0f;
    glide.setSampleRate (sampleRate);
}

void Voice::noteOn (int n, float v)
{
    if (sendsMidi && params->midiOut != nullptr)
    {
        if (keyDown && isMidiNote (note))
            params->midiOut->addNoteOff (note);
        if (isMidiNote (n))
            params->midiOut->addNoteOn (n, (int) (v * 127.0f));
    }

    const bool wasSilent = isSilent();
    if (wasSilent)
    {
        gate.open = 1.0f;
        dco.restart();
        resetFilter();
        velocity = v;
    }

    pitch = params->pitchOfNote (n);

    const int mode = selectedPosition (portamentomode, params->parameters[portamentomode]);
    const bool held = keyDown || sustained;
    const bool arpeggiated = params->parameters[arpenabled] > 0.5f;

    if (mode == 0)
    {
        envelope.restart();
        glide.current = pitch;
        velocity = v;
        params->cutoffSmootherPrimed = false;
    }
    else
    {
        if (mode == 1 && (wasSilent || ! held))
            glide.current = pitch;

        if (! held || arpeggiated)
        {
            envelope.restart();
            velocity = v;
        }
    }

    keyDown = true;
    note = n;
}

void Voice::noteOff()
{
    if (keyDown && sendsMidi && params->midiOut != nullptr && isMidiNote (note))
        params->midiOut->addNoteOff (note);
    keyDown = false;
}

void Voice::resetFilter()
{
    filter.reset (filterIndex, params->resonance == 1.0f ? (double) 0.2f : 0.0);
}

void Voice::recoverIfNotFinite()
{
    filter.recoverIfNotFinite (filterIndex);
    if (! highPass.isFinite())
        highPass.clear();
}

void Voice::reset()
{
    keyDown = false;
    sustained = false;
    envelope.level = 0.0;
}

float Voice::tickEnvelope()
{
    bool gateOn = true;
    if (! keyDown)
    {
        if (envelope.state == AdsrState::Idle)
            return 0.0f;
        gateOn = sustained;
    }

    const float attack = envelopeTime (params->adsrAttack * attackSpread * tuning->attackFactor);
    const float decay = envelopeTime (params->adsrDecay * decaySpread * tuning->decayFactor);
    const float release = envelopeTime (params->adsrRelease * releaseSpread * tuning->releaseFactor);
    return envelope.tick (gateOn, attack, decay, params->adsrSustain, release);
}

void Voice::render (float& left, float& right)
{
    float input, cutoff;
    if (renderUpToFilter (input, cutoff))
        renderFromFilter (filter.processVoice (filterIndex, input, cutoff, params->resonance), left, right);
}

bool Voice::renderUpToFilter (float& filterInput, float& cutoff)
{
    currentEnvelope = tickEnvelope();
    if (isSilent())
        return false;

    const float* p = params->parameters;
    const float glided = glide.tick (pitch + tuning->detuneOffset, p[portamentointensity], p[portamentomode] > 0.0f);

    float s = 0.0f;
    dco.process (s, glided * pitchSpread, currentEnvelope);

    if (p[vcamode] >= 0.5f)
    {
        gate.open = envelope.state != AdsrState::Idle ? 1.0f : 0.0f;
        if (gate.open != 0.0f)
            gate.level = 1.0f;
        else
            gate.fall();
    }
    else
    {
        const bool held = isHeld();
        gate.open = held ? 1.0f : 0.0f;
        if (held)
            gate.rise();
        else
            gate.fall();
    }

    filterInput = s;
    cutoff = filterCutoff (tuning->cutoffOffset);
    return true;
}

void Voice::renderFromFilter (float filtered, float& left, float& right)
{
    const float* p = params->parameters;
    const float y = highPass.process (filtered);
    const float a = p[vcamode] >= 0.5f ? y * currentEnvelope : y;
    const float q = p[controlvelocityvolume];
    const float out = (q * velocity + (1.0f - q)) * (a * gate.level);
    left += out;
    right += out;
}

// The cutoff in panel units: knob and pitch wheel through the shared smoother,
// then LFO, voice tuning, key tracking and envelope.
float Voice::filterCutoff (float cutoffOffset)
{
    const float* p = params->parameters;
    const float target = params->pitchBend * p[controlbenderfilter] + p[filtercutoff];

    auto& smoother = params->cutoffSmoother;
    const float y = params->cutoffSmootherPrimed ? (target + smoother.weight * smoother.value) * smoother.gain : target;
    params->cutoffSmootherPrimed = true;
    smoother.value = y;

    float cutoff = params->lfoFilterModulation * p[filtermodulationvalue] + y + cutoffOffset +
                   (pitch - 60.0f) * p[filterkeyboardvalue] / 180.0f;
    const float e = (p[controlvelocityenvelope] * velocity + p[filterenvelopevalue]) * (float) envelope.level;
    if (p[filterenvelopemode] > 0.5f)
        cutoff += e;
    else
        cutoff -= e;
    return cutoff;
}
