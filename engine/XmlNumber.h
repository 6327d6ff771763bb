#pragma once

#include <juce_core/juce_core.h>

// Numbers in stored documents: written with up to 20 significant digits so
// that every single-precision value reads back exactly, whatever the locale.
struct XmlNumber
{
    static juce::String format (double value);

    // The attribute read as a double; fallback when it is missing or not a
    // finite single-precision number.
    static double read (const juce::XmlElement& element, const char* attribute, double fallback);
};
