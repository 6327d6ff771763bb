#pragma once

#include <juce_core/juce_core.h>

// Decimal numbers in text from outside (documents, settings, tuning files),
// read as the framework reads them: leading space and sign, then as much of a
// number as there is, 0 when there is none. The framework's own reader
// overflows an int on an exponent of ten or more digits; here such exponents
// read as infinity or zero.
struct DecimalText
{
    static double read (juce::StringRef text);
};
