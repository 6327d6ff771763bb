#include "BlepRings.h"

void BlepRings::addStep (int slot, float d, float height)
{
    // An offset outside 0..1 (or NaN) could read past the table.
    if (! (d >= 0.0f && d <= 1.0f))
        d = d > 1.0f ? 1.0f : 0.0f;

    const float t = d * (float) BlepTable::subSteps;
    const int j = (int) t;
    const float fraction = t - (float) j; // t modulo 1, exactly

    // The step between the table's entries j + 128 i and the next, for each
    // sample i of the ring; the last one falls off the table when j is 127 or more.
    const float* now = BlepTable::getRows()[j];
    const float* next = BlepTable::getRows()[j + 1];
    float step[length];
    for (int i = 0; i < length; ++i)
    {
        const float e = now[i] + (next[i] - now[i]) * fraction;
        step[i] = height - e * height;
    }

    const int terms = j < BlepTable::subSteps - 1 ? length : length - 1;
    for (int i = 0; i < terms; ++i)
        ring[(position + i) & (length - 1)][slot] += step[i];
}

void BlepRings::join (int slot, int voice)
{
    for (int i = 0; i < length; ++i)
        ring[(position + i) & (length - 1)][slot] = parked[voice][i];
}

void BlepRings::leave (int slot, int voice)
{
    for (int i = 0; i < length; ++i)
        parked[voice][i] = ring[(position + i) & (length - 1)][slot];
}

void BlepRings::move (int fromSlot, int toSlot)
{
    for (auto& row : ring)
        row[toSlot] = row[fromSlot];
}
