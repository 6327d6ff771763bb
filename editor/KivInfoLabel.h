#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Writes a name and a value with a fixed number of decimals into a label that
// someone else owns and that outlives this object.
class KivInfoLabel
{
public:
    KivInfoLabel (juce::Label* label, int decimalPlaces);
    virtual ~KivInfoLabel();

    virtual void showValue (const juce::String& name, double value);

    juce::Label* label;
    int decimalPlaces;
};
