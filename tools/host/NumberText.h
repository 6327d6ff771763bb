#pragma once

#include <juce_core/juce_core.h>

// Numbers given on the command line: the whole text must be the number.
struct NumberText
{
    // Any number strtod reads, infinity and NaN included.
    static bool parse (const juce::String& text, double& number);

    static bool parseFinite (const juce::String& text, double& number);
    static bool parseWhole (const juce::String& text, double& number);
};
