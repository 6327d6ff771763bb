#pragma once

#include <cmath>

// Parameter values come from hosts and documents and may be any finite number;
// turning one into a whole number must never overflow.
inline int truncateToInt (double x)
{
    if (! (x > -1.0e6))
        return x != x ? 0 : -1000000;
    return x < 1.0e6 ? (int) x : 1000000;
}

inline int floorToInt (double x)
{
    return truncateToInt (std::floor (x));
}

// The 0-based position that a value selects among evenly spread positions:
// floor((positions - 1) * value + 0.5) in single precision, so a value half-way
// between two goes up. Every list and most levers read their value this way.
inline int positionForValue (float value, int positions)
{
    return floorToInt ((float) (positions - 1) * value + 0.5f);
}

// The value of a position: the inverse of positionForValue.
inline float valueForPosition (int position, int positions)
{
    return (float) position / (float) (positions - 1);
}
