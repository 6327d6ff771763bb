#pragma once

#include "MomentaryButton.h"

// The panel's LED switch: a red LED above a square cap, latching, bound to a
// parameter.
class ImageToggleButton : public MomentaryButton
{
public:
    enum CapKind
    {
        silverCap = 0,
        yellowCap = 1,
        orangeCap = 2
    };

    ImageToggleButton();
    ~ImageToggleButton() override;

    void setup (int capKind, int parameterIndex);

    // The cap's base colour; any kind but yellow and orange is silver.
    static juce::Colour capColourFor (int capKind);

    int capKind = silverCap;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    void paintLed (juce::Graphics& g, float cx) const;
    void paintCap (juce::Graphics& g) const;
};
