/*
 * Draws a vertical fader whose thumb offset is the slider's value mapped linearly onto a fixed
 * pixel travel, with the maximum at the top. setup fixes that travel and hands it to
 * setupParameterSlider as the drag distance. paint lays the slot and thumb out around
 * getThumbOffset.
 */
#include "ImageSlider.h"

ImageSlider::ImageSlider() = default;

ImageSlider::~ImageSlider() = default;

void ImageSlider::setup (int parameterIndex)
{
    travel = 83;
    // A drag over the whole travel covers the range: the thumb stays under the pointer.
    setupParameterSlider (juce::Slider::LinearVertical, parameterIndex, travel);
    setSliderSnapsToMousePosition (false);
}

int ImageSlider::getThumbOffset() const
{
    // Inverts the normalised value so the maximum sits at offset 0. With range 0 to 1 and value
    // 0.25, (1 - 0.25) * 83 = 62.25, which the cast cuts to 62.
    return (int) ((1.0 - (getValue() - getMinimum()) / (getMaximum() - getMinimum())) * travel);
}

void ImageSlider::paint (juce::Graphics& g)
{
    const float y = (float) getThumbOffset();
    // The slot spans y 9 to travel + 15, inside the thumb's span of 4 to travel + 20, so the thumb
    // at either end still covers the slot's end.
    const float slotLength = (float) travel + 6.0f;

    juce::Path thumbArea;
    thumbArea.addRectangle (8.0f, y + 4.0f, 32.0f, 16.0f);
    juce::DropShadow (juce::Colour (0x66000000), 6, { 4, 4 }).drawForPath (g, thumbArea);

    juce::Path slotArea;
    slotArea.addRectangle (21.0f, 9.0f, 6.0f, slotLength);
    juce::DropShadow (juce::Colour (0x66000000), 10, { 0, 0 }).drawForPath (g, slotArea);

    g.setColour (juce::Colour (0xff232323));
    g.fillRoundedRectangle (21.0f, 9.0f, 6.0f, slotLength, 2.0f);
    g.setColour (juce::Colour (0xff010101));
    g.fillRoundedRectangle (22.0f, 10.0f, 4.0f, slotLength - 2.0f, 2.0f);

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff666666), 8.0f, y, juce::Colour (0xff444444), 40.0f, y + 16.0f, true));
    g.fillRoundedRectangle (8.0f, y + 4.0f, 32.0f, 16.0f, 2.0f);

    juce::ColourGradient face (juce::Colour (0xff222222), 8.0f, y, juce::Colour (0xff222222), 40.0f, y + 16.0f, false);
    face.addColour (0.5, juce::Colour (0xff343333));
    g.setGradientFill (face);
    g.fillRoundedRectangle (9.0f, y + 5.0f, 30.0f, 14.0f, 2.0f);

    juce::ColourGradient line (juce::Colour (0xffdddddd), 8.0f, y, juce::Colour (0xffdddddd), 40.0f, y + 16.0f, false);
    line.addColour (0.5, juce::Colour (0xffaaaaaa));
    g.setGradientFill (line);
    g.fillRect (9.0f, y + 11.0f, 30.0f, 2.0f);
}
