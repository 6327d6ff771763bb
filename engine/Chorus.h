#pragma once

#include "ChorusDelayLine.h"
#include "OnePoleHighPass.h"

// Two stereo chorus units that widen the mono sum; each may run alone or both together.
class Chorus
{
public:
    explicit Chorus (float sampleRate);

    void setSampleRate (float sampleRate);

    // Adds the enabled units' wet signal to both channels.
    void process (float& left, float& right);

    // Silences both units: their delays and filter memories start empty.
    void clear();

    const ChorusDelayLine& getLine (int index) const { return lines[index]; }

    bool chorus1Enabled = false;
    bool chorus2Enabled = false;

private:
    // Chorus 1 left and right, chorus 2 left and right.
    ChorusDelayLine lines[4];
    OnePoleHighPass dcBlockers[4];
};
