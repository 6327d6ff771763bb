#pragma once

#include <juce_core/juce_core.h>

// Decides when the arpeggiator takes its next step: free-running, locked to
// the tempo, or triggered from outside (MIDI clock, channel-16 notes, host).
class ArpClock
{
public:
    explicit ArpClock (float sampleRate);

    // x in 0..1 maps to 1..25 steps per second.
    void setFreeRate (float x);

    // value is the raw "ARP Rate": four step lengths locked to the tempo.
    void setSyncedRate (float value, float bpm);

    // True when the arpeggiator should step on this sample.
    bool shouldStep();

    // MIDI start and continue count from the beginning again; every tick
    // counts, and a full step length of ticks asks for a step.
    void restartMidiClock() { midiClockCounter = 0; }
    void countMidiClock();

    // Formed on demand so that rate changes never format text on the audio thread.
    juce::String getRateText() const;

    double phase = 0.0;
    double increment;
    float sampleRate;
    double multiplier = 1.0;
    double syncFactor = 1.0;
    double bpm = 120.0;
    double stepsPerBeat = 4.0;
    bool externalTrigger = false;
    bool stepTrigger = false;
    bool resync = false;
    bool synced = false;
    int midiClockCounter = 0;

private:
    float freeRate = 13.0f;
};
