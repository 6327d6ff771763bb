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
        wrapped = false;
        if (! (phase >= 0.0 && phase <= 255.0))
            wrapPhase();

        // The phase is now within 0..255, where truncation is the floor.
        const int i = (int) phase;
        const double f = phase - i;
        phase += increment;

        auto interpolate = [i, f] (const float* table) { return table[i] * (1.0 - f) + table[i + 1] * f; };
        triangleValue = interpolate (triangleTable);

        switch (wave)
        {
            case 0: value = interpolate (sineTable); break;
            case 1: value = triangleValue; break;
            case 2: value = interpolate (sawTable); break;
            case 3: value = interpolate (rectTable); break;
            default:
                if (wrapped)
                    sampleAndHoldValue = nextRandomLevel();
                value = sampleAndHoldValue;
                break;
        }

        smoothedValue = (smoothedValue * 19.0 + value) * (double) 0.05f;
        return (float) smoothedValue;
    }

    double phase = 0.0;
    double increment = 0.0;
    float sampleAndHoldValue = 0.0f;
    bool wrapped = false;
    double value = 0.0;
    double smoothedValue = 0.0;
    double triangleValue = 0.0;

private:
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
