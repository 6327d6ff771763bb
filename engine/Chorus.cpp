/*
 * Each enabled chorus unit sends the dry channels through two delay lines. Its wet output is
 * DC-blocked and added back at 1.35 times. The left and right lines start at opposite LFO ends.
 */
#include "Chorus.h"

Chorus::Chorus (float sampleRate)
    : lines { { sampleRate, 1.0f, 0.4f, 6.5f },
              { sampleRate, 0.0f, 0.4f, 6.5f },
              { sampleRate, 0.0f, 0.83f, 7.0f },
              { sampleRate, 1.0f, 0.83f, 7.0f } }
{
    for (auto& blocker : dcBlockers)
    {
        blocker.coefficient = 0.995f;
        blocker.denormalOffset = 1e-7f;
    }
}

void Chorus::setSampleRate (float sampleRate)
{
    for (auto& line : lines)
        line.setSampleRate (sampleRate);
    // A rate change turns both units off; the caller has to enable them again.
    chorus1Enabled = false;
    chorus2Enabled = false;
}

void Chorus::clear()
{
    for (auto& line : lines)
        line.clear();
    for (auto& blocker : dcBlockers)
        blocker.clear();
}

void Chorus::processUnits (float& left, float& right)
{
    float wetL = 0.0f;
    float wetR = 0.0f;

    if (chorus1Enabled)
    {
        const float a = lines[0].process (left);
        const float b = lines[1].process (right);
        wetL = dcBlockers[0].process (a);
        wetR = dcBlockers[1].process (b);
    }
    if (chorus2Enabled)
    {
        const float c = lines[2].process (left);
        const float d = lines[3].process (right);
        // With both units on, chorus 1's already-blocked wet passes through chorus 2's blockers as
        // well, so it is high-passed twice.
        wetL = dcBlockers[2].process (wetL + c);
        wetR = dcBlockers[3].process (wetR + d);
    }

    left += wetL * 1.35f;
    right += wetR * 1.35f;
}
