#pragma once

#include "DecimationFilter.h"
#include "LadderFilter.h"

// The voice filter: the ladder at four times the sample rate with zero
// stuffing, then the decimation low-pass.
class Vcf
{
public:
    explicit Vcf (float sampleRate);

    void setSampleRate (float newRate);

    // Filters one base-rate sample; x is replaced by the output, which is
    // also returned.
    float process (float& x, float c, float r);

    // Starts the ladder stages at the given value and clears the decimator.
    void reset (double stageValue);

private:
    LadderFilter ladder;
    DecimationFilter decimator;
};
