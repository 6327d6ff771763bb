#pragma once

#include "PanelSlider.h"

// The panel's vertical fader for a continuous parameter, drawn with vector
// primitives: a slot and a thumb that follows the pointer exactly.
class ImageSlider : public PanelSlider
{
public:
    ImageSlider();
    ~ImageSlider() override;

    void setup (int parameterIndex);

    // Distance of the thumb from its top position, in pixels.
    int getThumbOffset() const;

    void paint (juce::Graphics& g) override;

    int travel = 0;
};
