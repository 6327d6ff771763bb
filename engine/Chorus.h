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
    void process (float& left, float& right)
    {
        if (chorus1Enabled || chorus2Enabled)
        {
            processUnits (left, right);
            return;
        }
        // Nothing wet; adding its zero still turns -0 into +0 as the units do.
        left += 0.0f;
        right += 0.0f;
    }

    // Silences both units: their delays and filter memories start empty.
    void clear();

    const ChorusDelayLine& getLine (int index) const { return lines[index]; }

    bool chorus1Enabled = false;
    bool chorus2Enabled = false;

private:
    void processUnits (float& left, float& right);

    // Chorus 1 left and right, chorus 2 left and right.
    ChorusDelayLine lines[4];
    OnePoleHighPass dcBlockers[4];
};
