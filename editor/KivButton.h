#pragma once

#include "MomentaryButton.h"

// A text button with a rounded outline: latching or momentary, bound to a
// parameter or, with index -1, to none.
class KivButton : public MomentaryButton
{
public:
    KivButton();
    ~KivButton() override;

    void setup (const juce::String& caption, int parameterIndex, bool isMomentary);

    juce::String text;
    juce::Colour backgroundColour;
    juce::Colour textColour;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
};
