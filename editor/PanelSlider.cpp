/*
 * Sets up a fader or lever as a 0 to 1 slider in steps of interval. It has no value box, is bound
 * to its parameter and takes no keyboard focus.
 */
#include "PanelSlider.h"

#include "ParameterBinding.h"

void PanelSlider::setupParameterSlider (SliderStyle style, int parameterIndex, int pixelsForFullRange)
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (style);
    setRange (0.0, 1.0, interval);
    setMouseDragSensitivity (pixelsForFullRange);
    ParameterBinding::bind (*this, parameterIndex);
    setWantsKeyboardFocus (false);
}
