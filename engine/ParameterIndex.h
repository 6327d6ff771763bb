#pragma once

#include "ParameterList.h"
#include "ValueConversion.h"

// Index of every host parameter. Each enumerator is the parameter's attribute
// name in the state document; the five parameters that are never saved carry
// a name of their own.
enum ParameterIndex : int
{
#define KIV_ENUMERATOR(identifier, ...) identifier,
    KIV_PARAMETERS (KIV_ENUMERATOR)
#undef KIV_ENUMERATOR
    numParameters
};

// What a parameter's value is to the musician.
enum class ParameterKind
{
    continuous, // any value from 0 to 1
    lever,      // a switch of two or three evenly spread positions
    list,       // one of a list of items, evenly spread
    button      // on or off
};

namespace ParameterShape
{
constexpr ParameterKind kinds[] = {
#define KIV_KIND(identifier, name, kind, ...) ParameterKind::kind,
    KIV_PARAMETERS (KIV_KIND)
#undef KIV_KIND
};

constexpr int positionCounts[] = {
#define KIV_POSITIONS(identifier, name, kind, positions, ...) positions,
    KIV_PARAMETERS (KIV_POSITIONS)
#undef KIV_POSITIONS
};
} // namespace ParameterShape

constexpr ParameterKind parameterKind (int index)
{
    return ParameterShape::kinds[index];
}

// How many values a lever or list tells apart; 2 for a button, 1 when continuous.
constexpr int parameterPositions (int index)
{
    return ParameterShape::positionCounts[index];
}

// The position a stored value selects on a lever or list; outside the
// positions for values outside 0..1.
inline int selectedPosition (ParameterIndex index, float value)
{
    return positionForValue (value, parameterPositions (index));
}

// The same, limited to the parameter's positions.
inline int limitedPosition (ParameterIndex index, float value)
{
    const int position = selectedPosition (index, value);
    const int last = parameterPositions (index) - 1;
    return position < 0 ? 0 : (position > last ? last : position);
}

// The position a lever plays at a stored value, and so the one the panel
// draws it at. The voice has always read two levers by their own comparison
// with half-way, which stored sounds rely on: "Filter Env Mode" is up only
// above it, "VCA Mode" from exactly it on.
inline int leverPosition (ParameterIndex index, float value)
{
    switch (index)
    {
        case filterenvelopemode: return value > 0.5f ? 1 : 0;
        case vcamode: return value >= 0.5f ? 1 : 0;
        default: return selectedPosition (index, value);
    }
}
