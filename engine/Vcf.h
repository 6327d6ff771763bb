#pragma once

#include "CutoffDrift.h"
#include "DecimationFilter.h"
#include "LadderFilter.h"

// A voice's low-pass filter: a four-pole ladder at four times the sample rate
// (zero stuffing) whose cutoff drifts slowly, followed by the decimation
// low-pass. L as for Adsr. The three parts keep separate state, so a group of
// voices can hold one part at a time in its registers.
template <typename L> struct Vcf
{
    using F = typename L::F;
    using D = typename L::D;

    CutoffDrift<L> drift;
    LadderFilter<L> ladder;
    DecimationFilter<L> decimator;

    template <typename Other, typename Visit> KIV_LANE void zip (Other& other, Visit visit)
    {
        drift.zip (other.drift, visit);
        ladder.zip (other.ladder, visit);
        decimator.zip (other.decimator, visit);
    }

    // The new rate clears the stages and decimation memories; the previous
    // input and the drifts carry on.
    void setSampleRate (F rate)
    {
        drift.setSampleRate (rate);
        reset (D {});
    }

    // Starts the ladder stages at the given value and clears the decimator.
    void reset (D stageValue)
    {
        for (auto& stage : ladder.stages)
            stage = stageValue;
        decimator = DecimationFilter<L> {};
    }

    // One base-rate sample: filters input with cutoff (panel units, 1/180 per
    // semitone) and resonance 0..1.
    KIV_LANE F process (F input, F cutoff, float resonance)
    {
        const D g = drift.coefficient (cutoff);
        const typename LadderFilter<L>::Feedback feedback (resonance);
        D y[4];
        ladder.process (lanes::convert<D> (input), g, feedback, y);
        return decimator.process (y);
    }
};
