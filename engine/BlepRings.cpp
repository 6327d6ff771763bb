#include "BlepRings.h"

void BlepRings::addStep (int slot, float d, float height)
{
    // An offset outside 0..1 (or NaN) could read past the table.
    if (! (d >= 0.0f && d <= 1.0f))
        d = d > 1.0f ? 1.0f : 0.0f;

    const float* table = BlepTable::get();
    const float t = d * (float) BlepTable::subSteps;
    int j = (int) t;
    const float fraction = t - (float) j; // t modulo 1, exactly

    for (int i = 0; i < length; ++i)
    {
        if (j + 1 < BlepTable::length)
        {
            const float e = table[j] + (table[j + 1] - table[j]) * fraction;
            ring[(position + i) & (length - 1)][slot] += height - e * height;
        }
        j += BlepTable::subSteps;
    }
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
