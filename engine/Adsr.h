#pragma once

#include "Lanes.h"

#include <cstdint>

enum class AdsrState : std::int32_t
{
    Attack,
    Decay,
    Release,
    Idle
};

// One-pole envelope: the attack heads for 1.4 and ends at 1, the decay heads
// just below the sustain level and stops on it, the release heads just below 0.
// L is one voice (lanes::Scalar), a group of voices side by side, or the
// storage of a whole pool (lanes::Slots).
template <typename L> struct Adsr
{
    using F = typename L::F;
    using D = typename L::D;
    using I = typename L::I;
    using FMask = typename L::FMask;

    static constexpr std::int32_t attack = (std::int32_t) AdsrState::Attack;
    static constexpr std::int32_t decay = (std::int32_t) AdsrState::Decay;
    static constexpr std::int32_t release = (std::int32_t) AdsrState::Release;
    static constexpr std::int32_t idle = (std::int32_t) AdsrState::Idle;

    D level {};
    I state {}; // an AdsrState
    F timeScale {};

    template <typename Other, typename Visit> KIV_LANE void zip (Other& other, Visit visit)
    {
        visit (level, other.level);
        visit (state, other.state);
        visit (timeScale, other.timeScale);
    }

    void setSampleRate (F sampleRate)
    {
        timeScale = sampleRate * 3.5f;
        state = lanes::splat<I> (attack);
        level = lanes::splat<D> (0.0);
    }

    // Back to the attack from the current level.
    void restart() { state = lanes::splat<I> (attack); }

    AdsrState getState() const { return (AdsrState) state; }

    // attack, decay and release are envelope times, sustain a level 0..1.
    // Every state's step has the form (c x level + b) / (c + 1), so one
    // division serves them all; the coefficients are pure functions of the
    // times and cost less to recompute than to compare with the last ones.
    KIV_LANE F tick (FMask gate, F attackTime, F decayTime, F sustain, F releaseTime)
    {
        using namespace lanes;
        using DMask = typename L::DMask;

        const F attackCoefficient = (attackTime + 0.00028f) * timeScale * 3.5f;
        const F decayCoefficient = (decayTime + 0.00002f) * timeScale * 1.4f;
        const F releaseCoefficient = (releaseTime + 0.00005f) * timeScale * 4.0f;

        state = select (gate, state, splat<I> (release));

        const DMask inAttack = convert<DMask> (state == attack);
        const DMask inDecay = convert<DMask> (state == decay);
        const DMask inIdle = convert<DMask> (state == idle);
        const DMask low = level < 0.15;
        const D sustainLevel = convert<D> (sustain);

        const D attackC = convert<D> (attackCoefficient) * 0.2;
        D decayC = convert<D> (decayCoefficient);
        decayC = select (level >= 0.975, decayC * 1.75, decayC);
        const D releaseC = convert<D> (releaseCoefficient) * select (low, splat<D> (0.35), splat<D> (0.5));

        const D c = select (inAttack, attackC, select (inDecay, decayC, releaseC));
        // The one-voice forms: (c l + 1.4), (c l + S) - 0.01, (c l - 0.01), (c l + 0);
        // adding 0 changes none of these values.
        const D first =
            select (inAttack, splat<D> (1.4), select (inDecay, sustainLevel, select (low, splat<D> (-0.01), D {})));
        const D second = select (inDecay, splat<D> (-0.01), D {});
        D next = ((c * level + first) + second) / (c + 1.0);

        const DMask attackDone = inAttack && next >= 1.0;
        next = select (inDecay && sustainLevel >= next, sustainLevel, next);
        const DMask releaseDone = ! (inAttack || inDecay || inIdle) && next <= 0.0;
        next = select (releaseDone, D {}, next);

        level = select (inIdle, level, next);
        state = select (convert<FMask> (attackDone), splat<I> (decay), state);
        state = select (convert<FMask> (releaseDone), splat<I> (idle), state);
        return convert<F> (level);
    }
};
