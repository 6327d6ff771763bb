/*
 * Drives one voice's slot in a VoiceBank: either a one-slot bank the voice owns, or the slot at
 * its index in a pool's bank. Note events set pitch, velocity, glide and restarts inside the slot
 * through changeVoice, and send matching MIDI notes. For each rendered sample, a sounding voice
 * steps the shared cutoff smoother and hands the bank its controls, while a silent voice only
 * ticks its envelope. The bank then renders, and the slot's output is added to both channels.
 */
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
} // namespace

// With no pool bank the voice builds its own one-slot bank and uses slot 0; otherwise it uses slot
// index of the given bank.
Voice::Voice (float sampleRate, EngineParameters* p, int index, bool midi, VoiceBank* poolBank)
    : ownBank (poolBank == nullptr ? std::make_unique<VoiceBank> (1) : nullptr),
      bank (poolBank == nullptr ? *ownBank : *poolBank), bankIndex (poolBank == nullptr ? 0 : index), params (p),
      sendsMidi (midi)
{
    setSampleRate (sampleRate);
    seedSpread (index);
    // The tuning for this index, read every sample in prepareSample.
    tuning = &params->voiceTunings[index];
}

void Voice::seedSpread (int index)
{
    // The same index always gives the same spreads. Example: index 0 first draws 38, which gives a
    // pitch spread of about 1 - 0.0000449.
    std::uint32_t s = (std::uint32_t) index;
    auto draw = [&s]
    {
        s = s * 214013u + 2531011u;
        return (float) ((s >> 16) & 32767u);
    };
    const float r1 = draw(), r2 = draw(), r3 = draw(), r4 = draw();
    bank.changeVoice (bankIndex,
                      [&] (VoiceBank::OneVoice& v)
                      {
                          // Each spread is centred on 1: pitch within ±0.000045, attack within
                          // ±5%, and decay and release within ±20%.
                          v.pitchSpread = (r1 / 32767.0f - 0.5f) * 0.00009f + 1.0f;
                          v.attackSpread = (r2 / 32767.0f - 0.5f) * 0.1f + 1.0f;
                          v.decaySpread = (r3 / 32767.0f - 0.5f) * 0.4f + 1.0f;
                          v.releaseSpread = (r4 / 32767.0f - 0.5f) * 0.4f + 1.0f;
                      });
}

void Voice::setSampleRate (float sampleRate)
{
    // A held voice sounds its note again from the attack; a voice holding no
    // note stays silent, so every voice is free for the next chord at once.
    const bool held = isHeld();
    bank.changeVoice (bankIndex,
                      [&] (VoiceBank::OneVoice& v)
                      {
                          v.dco.setSampleRate (sampleRate);
                          v.vcf.setSampleRate (sampleRate);
                          v.envelope.setSampleRate (sampleRate);
                          v.gate.setSampleRate (sampleRate);
                          v.gate.level = 0.0f;
                          v.gate.open = held ? 1.0f : 0.0f;
                          v.glide.setSampleRate (sampleRate);
                      });
}

void Voice::noteOn (int n, float velocity)
{
    if (sendsMidi && params->midiOut != nullptr)
    {
        // A voice taken over while its key is down sends the old note's off before the new on.
        if (keyDown && isMidiNote (note))
            params->midiOut->addNoteOff (note);
        if (isMidiNote (n))
            params->midiOut->addNoteOn (n, (int) (velocity * 127.0f));
    }

    // Taken before the change below, since the restarts depend on whether the voice was silent.
    const bool wasSilent = isSilent();
    const float pitch = params->pitchOfNote (n);
    const int mode = leverPosition (portamentomode, params->parameters[portamentomode]);
    // Whether a key or the sustain held the voice before this note.
    const bool held = keyDown || sustained;
    const bool arpeggiated = params->parameters[arpenabled] > 0.5f;
    // A resonance of exactly 1 starts a fresh voice's ladder stages at 0.2 rather than 0.
    const double stageStart = params->resonance == 1.0f ? (double) 0.2f : 0.0;

    bank.changeVoice (bankIndex,
                      [&] (VoiceBank::OneVoice& v)
                      {
                          if (wasSilent)
                          {
                              v.gate.open = 1.0f;
                              v.dco.restart();
                              v.vcf.reset (stageStart);
                              v.velocity = velocity;
                          }

                          v.pitch = pitch;

                          // In mode 0 every note restarts the envelope, jumps straight to the
                          // pitch and takes the new velocity.
                          if (mode == 0)
                          {
                              v.envelope.restart();
                              v.glide.current = pitch;
                              v.velocity = velocity;
                          }
                          else
                          {
                              // Mode 1 jumps only when the voice was silent or not held, so a note
                              // played over a held one glides. Other modes leave the glide running
                              // from its current pitch.
                              if (mode == 1 && (wasSilent || ! held))
                                  v.glide.current = pitch;

                              // A legato note keeps its envelope and velocity, except under the
                              // arpeggiator, where every note restarts them.
                              if (! held || arpeggiated)
                              {
                                  v.envelope.restart();
                                  v.velocity = velocity;
                              }
                          }
                      });

    if (mode == 0)
        params->cutoffSmootherPrimed = false;
    keyDown = true;
    note = n;
}

void Voice::noteOff()
{
    // Only a key still down sends its off, so repeated noteOff calls send a single message.
    if (keyDown && sendsMidi && params->midiOut != nullptr && isMidiNote (note))
        params->midiOut->addNoteOff (note);
    keyDown = false;
}

void Voice::resetFilter()
{
    const double stageStart = params->resonance == 1.0f ? (double) 0.2f : 0.0;
    bank.changeVoice (bankIndex, [stageStart] (VoiceBank::OneVoice& v) { v.vcf.reset (stageStart); });
}

void Voice::recoverIfNotFinite()
{
    bank.changeVoice (bankIndex,
                      [] (VoiceBank::OneVoice& v)
                      {
                          bool finite = true;
                          // Zipping the filter with itself visits every field, here only to test
                          // each value.
                          v.vcf.zip (v.vcf, [&finite] (const auto& value, const auto&)
                                     { finite = finite && std::isfinite (value); });
                          if (! finite)
                          {
                              // As built, at its rate; the drift generator goes on where it was.
                              Vcf<lanes::Scalar> fresh;
                              fresh.drift.noise = v.vcf.drift.noise;
                              fresh.setSampleRate (v.vcf.drift.sampleRate);
                              v.vcf = fresh;
                          }
                          if (! (std::isfinite (v.highPassInput) && std::isfinite (v.highPassOutput)))
                              v.highPassInput = v.highPassOutput = 0.0f;
                      });
}

void Voice::reset()
{
    keyDown = false;
    sustained = false;
    // Releases the keys and drops the envelope level to zero; the gate and filter are not touched.
    bank.changeVoice (bankIndex, [] (VoiceBank::OneVoice& v) { v.envelope.level = 0.0; });
}

void Voice::prepareSample (const SharedVoiceControls& shared)
{
    // The smoother computes y = (target + weight * value) * gain, or just target when unprimed.
    // With several voices sounding it steps once per sounding voice each sample.
    if (bank.isSounding (bankIndex))
    {
        // Every sounding voice steps the one smoother, in voice order.
        const float* p = params->parameters;
        const float target = params->pitchBend * p[controlbenderfilter] + p[filtercutoff];
        auto& smoother = params->cutoffSmoother;
        const float y =
            params->cutoffSmootherPrimed ? (target + smoother.weight * smoother.value) * smoother.gain : target;
        params->cutoffSmootherPrimed = true;
        smoother.value = y;
        bank.setControls (bankIndex, keyDown, sustained, *tuning, y);
    }
    else if (bank.envelopeRuns (bankIndex))
    {
        VoiceControls<lanes::Scalar> c;
        // -1 sets every bit, the lane form of true.
        c.keyDown = keyDown ? -1 : 0;
        c.sustained = sustained ? -1 : 0;
        c.attackFactor = tuning->attackFactor;
        c.decayFactor = tuning->decayFactor;
        c.releaseFactor = tuning->releaseFactor;
        // A voice that is not sounding but whose envelope still runs only advances its envelope.
        bank.tickSilentEnvelope (bankIndex, c, shared);
    }
}

void Voice::render (float& left, float& right)
{
    // With no work in the bank the sample is left unchanged and endSample is not called.
    if (! bank.hasWork())
        return;
    const SharedVoiceControls shared (*params);
    prepareSample (shared);
    bank.render (shared);
    float out;
    // The slot's output, when it has one, is mono and is added equally to both channels.
    if (bank.getOutput (bankIndex, out))
    {
        left += out;
        right += out;
    }
    bank.endSample();
}
