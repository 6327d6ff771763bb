#pragma once

#include "EngineParameters.h"
#include "Lfo.h"

#include <juce_core/juce_core.h>

#include <limits>

// The LFO section: rate (free or tempo-synced), waveform, polarity and the
// delayed fade-in, around one Lfo.
class LfoModule
{
public:
    LfoModule (float sampleRate, const EngineParameters* params);

    void setSampleRate (float rate);

    // Recomputes the rate from "LFO Rate", "LFO Trigger Mode" and the tempo.
    void updateRate();

    // Advances the delay fade by a number of samples.
    void updateFade (int samples = 1)
    {
        const float* p = params->parameters;
        const float d = p[lfodelaytime];
        const float slope = (1.0f - d + 0.2f) * fadeStep * 2.0f;
        float f = fade;

        if (p[lfomanualtriggerenabled] > 0.5f)
        {
            if (p[lfomanualtrigger] > 0.5f)
            {
                for (int s = 0; s < samples; ++s)
                {
                    if (f > 1.0f)
                        f = 1.0f;
                    else if (d > 0.0f)
                        f += slope;
                    else
                        f = 1.0f;
                }
                fade = f;
            }
            else
            {
                fade = 0.0f;
            }
            return;
        }

        if (d == 0.0f)
        {
            fade = 1.0f;
            return;
        }

        // The time since the restart, however long a note is held: a delay
        // raised during the fade pauses it only until that time has passed.
        const float delaySamples = params->lfoDelay * 2.0f * sampleRate;
        int counter = fadeCounter;
        for (int s = 0; s < samples; ++s)
        {
            if (f > 1.0f)
            {
                f = 1.0f;
                continue;
            }
            if (counter < std::numeric_limits<int>::max())
                ++counter;
            if ((float) counter > delaySamples)
                f += slope;
        }
        fade = f;
        fadeCounter = counter;
    }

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
