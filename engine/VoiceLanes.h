#pragma once

#include "Adsr.h"
#include "Dco.h"
#include "OnePoleHighPass.h"
#include "PortamentoGlide.h"
#include "SharedVoiceControls.h"
#include "VcaGate.h"
#include "Vcf.h"
#include "VoiceControls.h"

// Everything a voice keeps from one sample to the next, and its sample: the
// oscillators, ladder filter, envelope, glide, a fixed DC high-pass and an
// amplifier driven by the envelope or by a short gate. L is one voice
// (lanes::Scalar), a group of voices side by side, or the storage of a pool
// (lanes::Slots); every lane performs the one-voice operations in their order.
template <typename L> struct VoiceLanes
{
    using F = typename L::F;
    using FMask = typename L::FMask;

    Adsr<L> envelope;
    PortamentoGlide<L> glide;
    VcaGate<L> gate;
    Dco<L> dco;
    Vcf<L> vcf;
    F highPassInput {};  // the DC high-pass's memories
    F highPassOutput {};
    F pitch {};    // the tuned pitch of the note, in semitones
    F velocity {}; // the velocity in force, 0..1
    F pitchSpread {};
    F attackSpread {};
    F decaySpread {};
    F releaseSpread {};

    template <typename Other, typename Visit> void zip (Other& other, Visit visit)
    {
        envelope.zip (other.envelope, visit);
        glide.zip (other.glide, visit);
        gate.zip (other.gate, visit);
        dco.zip (other.dco, visit);
        vcf.zip (other.vcf, visit);
        visit (highPassInput, other.highPassInput);
        visit (highPassOutput, other.highPassOutput);
        visit (pitch, other.pitch);
        visit (velocity, other.velocity);
        visit (pitchSpread, other.pitchSpread);
        visit (attackSpread, other.attackSpread);
        visit (decaySpread, other.decaySpread);
        visit (releaseSpread, other.releaseSpread);
    }

    static constexpr float highPassCoefficient = 0.9997f;

    // The envelope's step for this sample; a voice whose key is up and whose
    // envelope is idle keeps it as it is (idle at level 0, so stepping it
    // would change nothing either).
    static KIV_LANE F tickEnvelope (Adsr<L>& envelope, F attackSpread, F decaySpread, F releaseSpread,
                                    const SharedVoiceControls& shared, const VoiceControls<L>& c)
    {
        using namespace lanes;
        const FMask held = c.keyDown != 0 || c.sustained != 0;
        const F attack = envelopeTime (shared.attack * attackSpread * c.attackFactor);
        const F decay = envelopeTime (shared.decay * decaySpread * c.decayFactor);
        const F release = envelopeTime (shared.release * releaseSpread * c.releaseFactor);
        return envelope.tick (held, attack, decay, splat<F> (shared.sustain), release);
    }

    // One sample of the first count lanes, all of them sounding voices.
    KIV_LANE F render (const SharedVoiceControls& shared, const VoiceControls<L>& c, DcoRings rings, int count)
    {
        using namespace lanes;
        const F env = tickEnvelope (envelope, attackSpread, decaySpread, releaseSpread, shared, c);

        const F glided = glide.tick (pitch + c.detuneOffset, shared.portamentoAmount, shared.glideEnabled);
        F s = dco.process (shared.dco, glided * pitchSpread, env, rings, count);

        const FMask held = c.keyDown != 0 || c.sustained != 0;
        gate.update (shared.envelopeMode, envelope.state != Adsr<L>::idle, held);

        // The cutoff in panel units: knob and pitch wheel through the shared
        // smoother, then LFO, voice tuning, key tracking and envelope.
        F cutoff = shared.lfoCutoff + c.smoothedCutoff + c.cutoffOffset + (pitch - 60.0f) * shared.keyTracking / 180.0f;
        const F e = (shared.velocityEnvelope * velocity + shared.filterEnvelope) * env;
        cutoff = shared.envelopeRaises ? cutoff + e : cutoff - e;
        s = vcf.process (s, cutoff, shared.resonance);

        const F y = highPassStep (s, highPassInput, highPassOutput, highPassCoefficient, 2.3283064e-10f);
        const F a = shared.envelopeMode ? y * env : y;
        return (shared.velocityVolume * velocity + shared.velocityVolumeRest) * (a * gate.level);
    }

private:
    // Tuning records from a document may push a factor below zero, which would
    // make the envelope diverge, or to an overflow, which would make it NaN.
    static KIV_LANE F envelopeTime (F t)
    {
        using namespace lanes;
        return select (t > 0.0f, select (t > 1.0e6f, splat<F> (1.0e6f), t), F {});
    }
};
