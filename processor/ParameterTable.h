#pragma once

#include "ParameterIndex.h"

#include <juce_core/juce_core.h>

// Everything the processor knows about each of its 56 parameters: how hosts
// see it, how the state document stores it and the value a new sound starts with.
struct ParameterInfo
{
    const char* displayName;
    // Enumerator name; doubles as the stable parameter ID hosts see.
    const char* identifier;
    // Attribute in the state document, or nullptr when the value is never saved.
    const char* attribute;
    // Number of items of a list parameter; 1 for the rest.
    int steps;
    bool meta;
    float startupValue;
    // Value read when a saved attribute is missing from a document.
    float missingValue;
    // Kept as it is while "ARP Settings Lock" is on.
    bool lockedByArpSettings;
};

struct ParameterTable
{
    static const ParameterInfo& get (int index);

    static bool isValidIndex (int index) { return index >= 0 && index < numParameters; }

    // The order in which the state document writes the saved parameters.
    static const int writerOrder[];
    static const int numSavedParameters;

    // 1-based item number of a list value (always 1 for the others).
    static int itemIdForValue (float value, int index);

    // The host's value text for a stored value.
    static juce::String getValueText (int index, float value);

    // Decimal value text: hundredths, rounded half up, with a point.
    static juce::String decimalText (float value);
};
