/*
 * Turns "LFO Rate" into hertz: trigger mode 0 reads the note-value table at the host tempo, and
 * the other modes use a free curve. It also resets the delayed fade-in when the sample rate
 * changes or a note restarts. updateRate must run again whenever the rate, the trigger mode or the
 * tempo changes. retrigger restarts the Lfo's cycle only in trigger modes 0 and 2.
 */
#include "LfoModule.h"

#include "EngineParameters.h"
#include "ValueConversion.h"

#include <cmath>

namespace
{
struct NoteValue
{
    const char* text;
    double factor;
};

// One cycle per sixteenth note times the factor. Dotted values multiply the
// straight rate by 1.33333333, so they cycle faster, as the instrument always did.
const NoteValue noteValues[] = {
    { "1/16", 1.0 },
    { "1/8", 0.5 },
    { "1/4", 0.25 },
    { "1/2", 0.125 },
    { "1/1", 0.0625 },
    { "2/1", 0.03125 },
    { "1/16T", 1.5 },
    { "1/8T", 0.5 * 1.5 },
    { "1/4T", 0.25 * 1.5 },
    { "1/2T", 0.125 * 1.5 },
    { "1/16.", 1.33333333 },
    { "1/8.", 0.5 * 1.33333333 },
    { "1/4.", 0.25 * 1.33333333 },
    { "1/2.", 0.125 * 1.33333333 },
};
constexpr int numNoteValues = (int) (sizeof (noteValues) / sizeof (noteValues[0]));

int noteValueIndex (double value)
{
    // The 0..1 range times 13 spans the 14 rows, 0..13.
    return truncateToInt (value * 13.0);
}

bool isNoteValue (int k)
{
    return k >= 0 && k < numNoteValues;
}

int triggerMode (const EngineParameters* params)
{
    return leverPosition (lfotriggermode, params->parameters[lfotriggermode]);
}
} // namespace

SyncedLfoRate tempoSyncedLfoRate (double value, double bpm)
{
    const int k = noteValueIndex (value);
    if (! isNoteValue (k))
        return { value, {} };
    // bpm × 4 / 60 is sixteenths per second; for example, 120 bpm at "1/4" (factor 0.25) gives 8 ×
    // 0.25 = 2 Hz.
    return { bpm * 4.0 / 60.0 * noteValues[k].factor, noteValues[k].text };
}

LfoModule::LfoModule (float rate, const EngineParameters* p)
    : lfo (rate), fadeStep (0.8f / rate), sampleRate (rate), params (p)
{
    updateRate();
    fade = 0.0f;
    fadeCounter = 0;
}

void LfoModule::setSampleRate (float rate)
{
    sampleRate = rate;
    fadeStep = 0.8f / rate;
    lfo.setSampleRate (rate);
    updateRate();
    fade = 0.0f;
    fadeCounter = 0;
}

void LfoModule::updateRate()
{
    const float v = params->parameters[lforate];

    if (triggerMode (params) > 0)
    {
        // v = 0 gives 0.001 Hz; v = 1 gives 29 × 19.999 / 29 + 0.001 = 20 Hz.
        rate = (double) ((std::pow (30.0f, v) - 1.0f) * 19.999f / 29.0f + 0.001f);
        synced = false;
    }
    else
    {
        rate = tempoSyncedLfoRate (v, params->bpm).rate;
        synced = true;
        // Kept so getRateText can show the note text without the tempo.
        syncedRateIndex = noteValueIndex (v);
    }

    lfo.setRate (rate);
}

void LfoModule::restartDelay()
{
    fade = 0.0f;
    fadeCounter = 0;
}

void LfoModule::retrigger()
{
    const int t = triggerMode (params);
    // In mode 1 the cycle runs on across notes.
    if (t == 0 || t == 2)
        lfo.resetPhase (startPhase);
}

juce::String LfoModule::getRateText() const
{
    if (! synced)
        return juce::String (rate, 2);
    return isNoteValue (syncedRateIndex) ? juce::String (noteValues[syncedRateIndex].text) : juce::String();
}
