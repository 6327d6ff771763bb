#pragma once

// The band-limited unit step, 128 points per sample over 32 samples, shared
// read-only by every band-limited oscillator.
class BlepTable
{
public:
    static constexpr int subSteps = 128;
    static constexpr int ringLength = 32;
    static constexpr int length = subSteps * ringLength;

    static const float* get();

    // The same step read at every offset: row r holds the entries r, r + 128,
    // r + 256, ... (one per sample of the ring), for r from 0 to 129, so that
    // one offset's entries and the next offset's lie side by side. Entries
    // past the end of the table read as 0.
    static constexpr int numRows = subSteps + 2;
    static const float (*getRows())[ringLength];
};
