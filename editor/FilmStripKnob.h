#pragma once

#include "PanelSlider.h"
#include "ParameterIndex.h"

// The panel's lever switch for a parameter with two or three settings: a ball
// in a track. The value is not quantised; the drawing shows the position that
// the parameter plays at it.
class FilmStripKnob : public PanelSlider
{
public:
    FilmStripKnob();
    ~FilmStripKnob() override;

    void setup (int positions, int parameterIndex);

    // Shows a value of the parameter. The slider holds values only to its
    // interval, and near a threshold a value rounded so can play another
    // position than the value itself: the lever draws the position of this one.
    void showParameterValue (float value);

    // The position the parameter plays at the value shown: 0 for the bottom
    // position up to numPositions - 1 for the top one.
    int getPosition() const;

    // Distance of the ball from the top of the track, in pixels.
    float getBallOffset() const;

    void paint (juce::Graphics& g) override;
    void valueChanged() override;
    // A notch moves the lever to the next position up or down, in a gesture
    // of its own, and gives it that position's value.
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    int numPositions = 2;

private:
    ParameterIndex parameter = placeholder;
    float parameterValue = 0.0f;
    // The slider's value when parameterValue was shown; while it holds it,
    // parameterValue is the value shown.
    double shownAs = -1.0;
    juce::Time lastWheelTime;
};
