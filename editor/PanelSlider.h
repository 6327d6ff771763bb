#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the panel's fader and lever share: a slider from 0 to 1 without a
// value box, bound to a parameter and driven by vertical drags.
class PanelSlider : public juce::Slider
{
public:
    // 0.001 in single precision, as the parameters hold it; every value
    // snaps to a multiple of it.
    static constexpr double interval = (double) 0.001f;

protected:
    void setupParameterSlider (SliderStyle style, int parameterIndex, int pixelsForFullRange);
};
