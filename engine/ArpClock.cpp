/*
 * Advances a phase by a per-sample increment and fires a step each time it passes 1. A pending
 * resync or, when synced, an external trigger decides instead. The increment comes from steps per
 * second when free, and from tempo and step length when synced.
 */
#include "ArpClock.h"
#include "ValueConversion.h"

#include <algorithm>
#include <cmath>

ArpClock::ArpClock (float rate) : sampleRate (rate)
{
    // At 48000 Hz and the default 13 steps per second, the phase gains 13 / 48000 per sample.
    increment = (double) ((1.0f / sampleRate) * freeRate);
}

void ArpClock::setFreeRate (float x)
{
    synced = false;
    freeRate = x * 24.0f + 1.0f;
    increment = (double) ((1.0f / sampleRate) * freeRate);
}

void ArpClock::setSyncedRate (float value, float newBpm)
{
    synced = true;
    bpm = newBpm;
    // Synced, the rate chooses one of four step lengths.
    switch (positionForValue (value, 4))
    {
        case 1: multiplier = 1.0; break;
        case 2: multiplier = 2.0; break;
        case 3: multiplier = 3.0; break;
        default: multiplier = 0.5; break;
    }
    // Samples per beat are sampleRate x 60 / bpm: at 48000 Hz and 120 bpm that is 24000, so
    // multiplier 1 steps every 6000 samples, four per beat.
    increment = 4.0 / ((double) sampleRate * 60.0 / bpm) * multiplier * syncFactor;
}

bool ArpClock::shouldStep()
{
    if (resync)
    {
        resync = false;
        return true;
    }

    if (externalTrigger && synced)
    {
        if (! stepTrigger)
            return false;
        stepTrigger = false;
        return true;
    }

    phase += increment;
    if (phase < 1.0)
        return false;
    // Subtracting keeps the overshoot, so steps do not drift against the rate.
    phase -= 1.0;
    return true;
}

void ArpClock::countMidiClock()
{
    // 24 ticks per quarter note: 6 per sixteenth at multiplier 1.
    const int ticksPerStep = std::max (1, (int) (1.0 / multiplier * 6.0));
    // Multiplier 0.5 gives 12 ticks per step, 2 gives 3, and 3 gives 2.
    midiClockCounter = (midiClockCounter + 1) % ticksPerStep;
    if (midiClockCounter == 0)
        stepTrigger = true;
}

juce::String ArpClock::getRateText() const
{
    if (! synced)
        return juce::String (freeRate, 2);
    // The fourth length plays 12 steps per quarter note but has always been
    // labelled 1/64.
    if (multiplier == 0.5)
        return "1/8";
    if (multiplier == 1.0)
        return "1/16";
    if (multiplier == 2.0)
        return "1/32";
    return "1/64";
}
