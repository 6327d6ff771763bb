#pragma once

#include "Lfo.h"

#include <juce_core/juce_core.h>

class EngineParameters;

// The LFO section: rate (free or tempo-synced), waveform, polarity and the
// delayed fade-in, around one Lfo.
class LfoModule
{
public:
    LfoModule (float sampleRate, const EngineParameters* params);

    void setSampleRate (float rate);

    // Recomputes the rate from "LFO Rate", "LFO Trigger Mode" and the tempo.
    void updateRate();

    // Advances the delay fade by one sample.
    void updateFade();

    // Restarts the delay, and the cycle when the trigger mode asks for it.
    void restartDelay();
    void retrigger();

    // Formed on demand so that rate changes never format text on the audio thread.
    juce::String getRateText() const;

    Lfo lfo;
    double rate = 1.0;
    double startPhase = 0.0;
    float output = 0.0f;
    int waveform = 0;
    float polarity = 1.0f;
    float fade = 0.0f;
    float fadeStep;
    int fadeCounter = 0;
    float sampleRate;

private:
    const EngineParameters* params;
    bool synced = false;
    int syncedRateIndex = 0;
};

// Rate in Hz of a tempo-synced LFO for an "LFO Rate" value, and its note text.
struct SyncedLfoRate
{
    double rate;
    juce::String text;
};
SyncedLfoRate tempoSyncedLfoRate (double value, double bpm);
