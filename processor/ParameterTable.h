#pragma once

#include "ParameterIndex.h"

#include <juce_core/juce_core.h>

// Everything the processor and the panel know about each of the 56
// parameters, read from the one parameter list: how hosts see it, how the
// panel shows it, how the state document stores it and the value a new sound
// starts with.
struct ParameterInfo
{
    const char* displayName;
    // Enumerator name; doubles as the stable parameter ID hosts see.
    const char* identifier;
    // Attribute in the state document, or nullptr when the value is never saved.
    const char* attribute;
    ParameterKind kind;
    // Values a lever or list tells apart; 2 for a button, 1 when continuous.
    int positions;
    // A list's item texts in value order (item id 1 first); nullptr for the rest.
    const char* const* itemTexts;
    bool meta;
    float startupValue;
    // Value read when a saved attribute is missing from a document.
    float missingValue;
    // Kept as it is while "ARP Settings Lock" is on.
    bool lockedByArpSettings;

    // Number of list items; 1 for every parameter that is not a list.
    int steps() const { return kind == ParameterKind::list ? positions : 1; }
};

struct ParameterTable
{
    static const ParameterInfo& get (int index);

    static bool isValidIndex (int index) { return index >= 0 && index < numParameters; }

    // The order in which the state document writes the saved parameters.
    static const int* const writerOrder;
    static const int numSavedParameters;

    // 1-based item id of a list value (always 1 for the others); a value
    // outside 0..1 may give an id outside the list.
    static int itemIdForValue (float value, int index);

    // The value of a list item: the inverse of itemIdForValue; 0 for a
    // parameter that is not a list.
    static float valueForItemId (int itemId, int index);

    // A list item's text, or an empty string for an id outside the list.
    static juce::String itemText (int index, int itemId);

    // The display name, or a title where the name is empty, for formats that require one.
    static juce::String getTitle (int index);

    // The host's value text for a stored value.
    static juce::String getValueText (int index, float value);

    // Decimal value text: hundredths, rounded half up, with a point.
    static juce::String decimalText (float value);
};
