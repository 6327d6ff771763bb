#pragma once

#include "PanelSlider.h"

// The panel's lever switch for a parameter with two or three settings: a ball
// in a track. The value is not quantised; only the drawing snaps to a position.
class FilmStripKnob : public PanelSlider
{
public:
    FilmStripKnob();
    ~FilmStripKnob() override;

    void setup (int positions, int parameterIndex);

    // 0 for the bottom position up to numPositions - 1 for the top one.
    int getPosition() const;

    // Distance of the ball from the top of the track, in pixels.
    float getBallOffset() const;

    void paint (juce::Graphics& g) override;

    int numPositions = 2;
};
