#pragma once

// Wave-table LFO: one cycle runs over 255 table steps.
class Lfo
{
public:
    static constexpr int numWaves = 5;
    static constexpr int tableSize = 257;

    explicit Lfo (float sampleRate);

    void setSampleRate (float rate);
    void setRate (double rateHz);

    // Restarts the cycle at start (0..1) and draws a new random level.
    void resetPhase (double start);

    // One sample of the given wave (0 sine, 1 triangle, 2 saw, 3 rect,
    // 4 random steps), smoothed.
    float tick (int wave)
    {
        const Position at = nextPosition();
        triangleValue = interpolate (triangleTable, at);
        value = wave == 1 ? triangleValue : waveValue (wave, at);
        smoothedValue = smooth (smoothedValue, value);
        return (float) smoothedValue;
    }

    // Steps on by a number of samples (at least one) of which only the last
    // is heard: the others leave the triangle output alone, and the smoothing
    // stays in a register rather than wait on memory.
    float tickLast (int wave, int samples)
    {
        double smoothed = smoothedValue;
        for (int s = 1; s < samples; ++s)
            smoothed = smooth (smoothed, waveValue (wave, nextPosition()));
        smoothedValue = smoothed;
        return tick (wave);
    }

    double phase = 0.0;
    double increment = 0.0;
    float sampleAndHoldValue = 0.0f;
    bool wrapped = false;
    double value = 0.0;
    double smoothedValue = 0.0;
    double triangleValue = 0.0;

private:
    struct Position
    {
        int i;    // the table step
        double f; // the way to the next, 0..1
    };

    Position nextPosition()
    {
        wrapped = false;
        if (! (phase >= 0.0 && phase <= 255.0))
            wrapPhase();

        // The phase is now within 0..255, where truncation is the floor.
        const int i = (int) phase;
        const Position at { i, phase - i };
        phase += increment;
        return at;
    }

    static double interpolate (const float* table, Position at)
    {
        return table[at.i] * (1.0 - at.f) + table[at.i + 1] * at.f;
    }

    double waveValue (int wave, Position at)
    {
        switch (wave)
        {
            case 0: return interpolate (sineTable, at);
            case 1: return interpolate (triangleTable, at);
            case 2: return interpolate (sawTable, at);
            case 3: return interpolate (rectTable, at);
            default:
                if (wrapped)
                    sampleAndHoldValue = nextRandomLevel();
                return sampleAndHoldValue;
        }
    }

    static double smooth (double previous, double newValue) { return (previous * 19.0 + newValue) * (double) 0.05f; }

    // Brings a phase that left 0..255 back, marking the wrap.
    void wrapPhase();
    float nextRandomLevel();

    float sampleRate;
    // Own generator with a fixed seed, so renders repeat exactly.
    unsigned int randomState = 1;
    float sineTable[tableSize];
    float triangleTable[tableSize];
    float sawTable[tableSize];
    float rectTable[tableSize];
};
