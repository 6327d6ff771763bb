#pragma once

#include "Adsr.h"
#include "Dco.h"
#include "OnePoleHighPass.h"
#include "PortamentoGlide.h"
#include "SharedVoiceControls.h"
#include "VcaGate.h"
#include "Vcf.h"
#include "VoiceControls.h"
#include "VoiceScratch.h"

// Everything a voice keeps from one sample to the next, and its sample: the
// oscillators, ladder filter, envelope, glide, a fixed DC high-pass and an
// amplifier driven by the envelope or by a short gate. L is one voice
// (lanes::Scalar), a group of voices side by side, or the storage of a pool
// (lanes::Slots); every lane performs the one-voice operations in their order.
template <typename L> struct VoiceLanes
{
    using F = typename L::F;
    using FMask = typename L::FMask;

    KIV_LANE VoiceLanes() {}

    Adsr<L> envelope;
    PortamentoGlide<L> glide;
    VcaGate<L> gate;
    Dco<L> dco;
    Vcf<L> vcf;
    F highPassInput {}; // the DC high-pass's memories
    F highPassOutput {};
    F pitch {};    // the tuned pitch of the note, in semitones
    F velocity {}; // the velocity in force, 0..1
    F pitchSpread {};
    F attackSpread {};
    F decaySpread {};
    F releaseSpread {};

    template <typename Other, typename Visit> KIV_LANE void zip (Other& other, Visit visit)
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

    // The envelope's step for this sample. An idle envelope holds level 0, so
    // stepping it while the key is up changes nothing and needs no test.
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

    // One sample of the group of voices in the first slots of stored, of which
    // the first count sound; the lanes beyond hold no voice and may compute
    // anything. Each step takes its part of the voices' state from storage and
    // puts it back.
    template <int n>
    static KIV_LANE F render (VoiceLanes<lanes::Slots<n>>& stored, DcoRings& rings, VoiceScratch<n>& scratch, int count,
                              const SharedVoiceControls& shared, const VoiceControls<lanes::Slots<n>>& controls)
    {
        using namespace lanes;
        using D = typename L::D;

        {
            const auto c = loadLanes<L> (controls, 0);
            auto envelope = loadLanes<L> (stored.envelope, 0);
            const F env = tickEnvelope (envelope, load<F> (stored.attackSpread + 0), load<F> (stored.decaySpread + 0),
                                        load<F> (stored.releaseSpread + 0), shared, c);
            storeLanes (envelope, stored.envelope, 0);
            store (scratch.envelope + 0, env);

            const FMask held = c.keyDown != 0 || c.sustained != 0;
            auto gate = loadLanes<L> (stored.gate, 0);
            gate.update (shared.envelopeMode, envelope.state != Adsr<L>::idle, held);
            storeLanes (gate, stored.gate, 0);

            // The cutoff in panel units: knob and pitch wheel through the shared
            // smoother, then LFO, voice tuning, key tracking and envelope.
            const F pitch = load<F> (stored.pitch + 0);
            const F velocity = load<F> (stored.velocity + 0);
            F cutoff =
                shared.lfoCutoff + c.smoothedCutoff + c.cutoffOffset + (pitch - 60.0f) * shared.keyTracking / 180.0f;
            const F e = (shared.velocityEnvelope * velocity + shared.filterEnvelope) * env;
            store (scratch.cutoff + 0, shared.envelopeRaises ? cutoff + e : cutoff - e);

            auto glide = loadLanes<L> (stored.glide, 0);
            store (scratch.input + 0,
                   glide.tick (pitch + c.detuneOffset, shared.portamentoAmount, shared.glideEnabled) *
                       load<F> (stored.pitchSpread + 0));
            storeLanes (glide, stored.glide, 0);
        }
        {
            auto dco = loadLanes<L> (stored.dco, 0);
            store (scratch.input + 0,
                   dco.process (shared.dco, load<F> (scratch.input + 0), load<F> (scratch.envelope + 0), rings, count));
            storeLanes (dco, stored.dco, 0);
        }
        {
            auto drift = loadLanes<L> (stored.vcf.drift, 0);
            store (scratch.coefficient + 0, drift.coefficient (load<F> (scratch.cutoff + 0)));
            storeLanes (drift, stored.vcf.drift, 0);
        }
        {
            D subSamples[4];
            auto ladder = loadLanes<L> (stored.vcf.ladder, 0);
            ladder.process (convert<D> (load<F> (scratch.input + 0)), load<D> (scratch.coefficient + 0),
                            typename LadderFilter<L>::Feedback (shared.resonance), subSamples);
            storeLanes (ladder, stored.vcf.ladder, 0);
            _Pragma ("GCC unroll 16") for (int sub = 0; sub < 4; ++sub)
                store (scratch.subSamples[sub] + 0, subSamples[sub]);
        }

        const D subSamples[4] = { load<D> (scratch.subSamples[0] + 0), load<D> (scratch.subSamples[1] + 0),
                                  load<D> (scratch.subSamples[2] + 0), load<D> (scratch.subSamples[3] + 0) };
        auto decimator = loadLanes<L> (stored.vcf.decimator, 0);
        const F filtered = decimator.process (subSamples);
        storeLanes (decimator, stored.vcf.decimator, 0);

        F highPassInput = load<F> (stored.highPassInput + 0);
        F highPassOutput = load<F> (stored.highPassOutput + 0);
        const F y = highPassStep (filtered, highPassInput, highPassOutput, highPassCoefficient, 2.3283064e-10f);
        store (stored.highPassInput + 0, highPassInput);
        store (stored.highPassOutput + 0, highPassOutput);

        const F env = load<F> (scratch.envelope + 0);
        const F a = shared.envelopeMode ? y * env : y;
        return (shared.velocityVolume * load<F> (stored.velocity + 0) + shared.velocityVolumeRest) *
               (a * load<F> (stored.gate.level + 0));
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
