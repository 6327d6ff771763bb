/*
 * Adds a band-limited step to the ring by reading the shared table at d's sub-sample position.
 */
#include "BlepRing.h"

#include <cmath>

void BlepRing::addStep (float d, float height)
{
    // An offset outside 0..1 (or NaN) could read past the table.
    if (! (d >= 0.0f && d <= 1.0f))
        d = d > 1.0f ? 1.0f : 0.0f;

    const float* table = BlepTable::get();
    const float t = d * (float) BlepTable::subSteps;
    int j = (int) t;
    const float fraction = std::fmod (t, 1.0f);

    // Ring sample i takes table entry j + 128 i, interpolated toward the next entry. Once j is 127
    // or more, the last sample would pass the table's end and is skipped.
    for (int i = 0; i < BlepTable::ringLength; ++i)
    {
        if (j + 1 < BlepTable::length)
        {
            const float e = table[j] + (table[j + 1] - table[j]) * fraction;
            // The table rises from 0 to 1, so this correction starts near height and fades to
            // zero.
            ring[(ringIndex + i) & (BlepTable::ringLength - 1)] += height - e * height;
        }
        j += BlepTable::subSteps;
    }
}
