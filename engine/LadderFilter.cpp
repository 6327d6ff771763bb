/*
 * Models a four-stage ladder low-pass for one voice. updateCoefficients turns a 0..1 cutoff
 * control and a resonance into the stage gain g, the feedback k and a make-up gain, with two slow
 * random drifts on the cutoff. process advances the four stage states by one sample, re-reading
 * cutoff and resonance only when update is true.
 */
#include "LadderFilter.h"

#include "FastMath.h"

namespace
{
// Cheap saturating gain with a small positive-side asymmetry.
inline double saturation (double v)
{
    // Only positive inputs are scaled, so the curve leans to one side; the result is 1 at 0 and
    // falls toward 1/15 for large inputs.
    if (v > 0.0)
        v = v * 1.08;
    const double v2 = v * v;
    return (v2 + 50.0) / (15.0 * v2 + 50.0);
}
} // namespace

LadderFilter::LadderFilter (float rate, float factor) : sampleRate (rate), oversampling (factor)
{
    // At 44100 Hz with factor 4, (22050 - 2000) / 4 = 5012.5 Hz.
    maxCutoff = (sampleRate * 0.5f - 2000.0f) / oversampling;
}

void LadderFilter::setSampleRate (float newRate)
{
    sampleRate = newRate;
    maxCutoff = (sampleRate * 0.5f - 2000.0f) / oversampling;
    // Clearing the stages drops the state built up at the old rate.
    setStages (0.0);
}

void LadderFilter::setStages (double value)
{
    for (auto& s : stages)
        s = value;
}

void LadderFilter::updateCoefficients (float c, float r)
{
    // A control of 0.5 gives (90 - 8.8 - 57) / 12 = 2.0167 octaves above 440 Hz, before dividing
    // by the oversampling factor.
    cutoff = fastExp2 (((c * 180.0f - 8.8f) - 57.0f) / 12.0f) * 440.0f / oversampling;
    if (cutoff < 0.0f)
        cutoff = 0.0f;
    if (cutoff > maxCutoff)
        cutoff = maxCutoff;

    const float c1 = cutoff;
    driftPhase1 += c1 * 0.4f * driftRate1 / sampleRate;
    cutoff = fastSin ((driftPhase1 * 3.1415927f) * 2.0f) * (c1 * 0.0008f) + c1;
    // The phase advances in proportion to the cutoff, so the drift runs faster at high cutoffs;
    // each wrap picks a new random rate.
    if (driftPhase1 >= 1.0f)
    {
        driftRate1 = noise.nextUnipolar() * 0.8f + 0.2f;
        driftPhase1 -= 1.0f;
    }

    const float c2 = cutoff;
    driftPhase2 += c2 * 0.95f * driftRate2 / sampleRate;
    cutoff = fastSin ((driftPhase2 * 3.1415927f) * 2.0f) * (c2 * 0.0016f) + c2;
    if (driftPhase2 >= 1.0f)
    {
        driftRate2 = noise.nextUnipolar() * 3.8f + 0.02f;
        driftPhase2 -= 1.0f;
    }

    if (cutoff < 0.0f)
        cutoff = 0.0f;

    double n = (double) cutoff / (double) sampleRate;
    // tan(pi n) grows without bound as n nears 1, hence the cap.
    if (n > 0.99)
        n = 0.99;
    g = (double) fastTan ((float) (n * 3.141592653589793));
    // fastTan can dip just below zero near 0, which would make the ladder grow.
    if (g < 0.0)
        g = 0.0;
    k = (double) r * 4.444444444444445;
    makeUpGain = 1.0 + 1.7 * (double) r;
}

void LadderFilter::process (float& xIn, float c, float r, bool update)
{
    if (update)
        updateCoefficients (c, r);

    double& s0 = stages[0];
    double& s1 = stages[1];
    double& s2 = stages[2];
    double& s3 = stages[3];
    const double x = xIn;

    const double u0 = (x + previousInput) * 0.5 - k * s3;
    previousInput = x;

    const double t0 = saturation (u0);
    const double t1 = saturation (2.7 * s0);
    const double t2 = saturation (0.3703703703703704 * s1);
    const double t3 = saturation (1.5 * s2);
    const double t4 = saturation (0.6666666666666667 * s3);

    const double a0 = 1.0 / (1.0 + g * t1);
    const double a1 = 1.0 / (1.0 + g * t2);
    const double a2 = 1.0 / (1.0 + g * t3);
    const double a3 = 1.0 / (1.0 + g * t4);

    const double f3 = g * t3 * a3;
    const double f2 = g * t2 * a2 * f3;
    const double f1 = g * t1 * a1 * f2;
    const double f0 = g * t0 * a0 * f1;

    // The fourth stage's output is solved directly with the feedback included, so the loop needs
    // no unit delay; the other stage outputs then follow from it in order.
    const double y3 = (a3 * s3 + f3 * a2 * s2 + f2 * a1 * s1 + f1 * a0 * s0 + f0 * x) / (1.0 + k * f0);
    const double xx = t0 * (makeUpGain * x - k * y3);
    const double y0 = t1 * a0 * (s0 + g * xx);
    const double y1 = t2 * a1 * (s1 + g * y0);
    const double y2 = t3 * a2 * (s2 + g * y1);

    s0 += 2.0 * g * (xx - y0);
    s1 += 2.0 * g * (y0 - y1);
    s2 += 2.0 * g * (y1 - y2);
    s3 += 2.0 * g * (y2 - t4 * y3);

    xIn = (float) y3;
}
