#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The panel's drop-down list for a list parameter. Item ids run from 1 to the
// parameter's step count in value order; the box draws itself as a rounded
// outline with the selected text.
class KivComboBox : public juce::ComboBox
{
public:
    KivComboBox();
    ~KivComboBox() override;

    void setup (int index);

    // The parameter value of the selected item, (id - 1) / (steps - 1): the
    // inverse of the parameter table's item for a value. A box bound to a
    // parameter that is no list gives 0.
    float getNormalisedValue() const;

    void paint (juce::Graphics& g) override;

    int parameterIndex = -1;
    juce::Colour backgroundColour;
    juce::Colour textColour;
};
