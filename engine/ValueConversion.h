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
