#pragma once

#include "Lanes.h"

// What each voice brings to one sample besides its own state: its key and
// pedal, the shared cutoff smoother's value at its turn, and its record of the
// voice-tuning table. L as for Adsr.
template <typename L> struct VoiceControls
{
    using F = typename L::F;
    using I = typename L::I;

    KIV_LANE VoiceControls() {}

    I keyDown {}; // -1 or 0 in lanes, true or false for one voice
    I sustained {};
    F smoothedCutoff {};
    F attackFactor {};
    F decayFactor {};
    F releaseFactor {};
    F detuneOffset {};
    F cutoffOffset {};

    template <typename Other, typename Visit> KIV_LANE void zip (Other& other, Visit visit)
    {
        visit (keyDown, other.keyDown);
        visit (sustained, other.sustained);
        visit (smoothedCutoff, other.smoothedCutoff);
        visit (attackFactor, other.attackFactor);
        visit (decayFactor, other.decayFactor);
        visit (releaseFactor, other.releaseFactor);
        visit (detuneOffset, other.detuneOffset);
        visit (cutoffOffset, other.cutoffOffset);
    }
};
