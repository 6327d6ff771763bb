#pragma once

#include "MomentaryButton.h"

// The preset bar's previous and next buttons: a box open on the side that
// faces the preset name, with a triangle. Always momentary, bound to nothing.
class KivArrowButton : public MomentaryButton
{
public:
    KivArrowButton();
    ~KivArrowButton() override;

    void setup (bool shouldPointLeft);

    // The triangle's corners in a button of the given size.
    static juce::Path arrowFor (bool pointingLeft, float width, float height);

    bool pointsLeft = true;
    juce::Colour fillColour;
    juce::Colour outlineColour;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    void drawArrow (juce::Graphics& g) const;
};
