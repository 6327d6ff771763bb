#include "Vcf.h"

Vcf::Vcf (float sampleRate) : ladder (sampleRate, 4.0f) {}

void Vcf::setSampleRate (float newRate)
{
    ladder.setSampleRate (newRate);
    decimator.clear();
}

float Vcf::process (float& x, float c, float r)
{
    // Zero stuffing without gain: the pass band comes out at a quarter level.
    float a = x, b = 0.0f, d = 0.0f, e = 0.0f;
    ladder.process (a, c, r, true);
    ladder.process (b, c, r, false);
    ladder.process (d, c, r, false);
    ladder.process (e, c, r, false);
    decimator.process (a);
    decimator.process (b);
    decimator.process (d);
    x = decimator.process (e);
    return x;
}

void Vcf::reset (double stageValue)
{
    ladder.setStages (stageValue);
    decimator.clear();
}
