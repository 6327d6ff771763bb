#include "FilmStripKnob.h"

#include "ValueConversion.h"

FilmStripKnob::FilmStripKnob() = default;

FilmStripKnob::~FilmStripKnob() = default;

void FilmStripKnob::setup (int positions, int parameterIndex)
{
    jassert (positions == 2 || positions == 3);
    numPositions = positions;
    // Ten pixels of drag per position.
    setupParameterSlider (juce::Slider::RotaryVerticalDrag, parameterIndex, numPositions * 40 / 4);
}

int FilmStripKnob::getPosition() const
{
    return positionForValue ((float) getValue(), numPositions);
}

float FilmStripKnob::getBallOffset() const
{
    const int highest = numPositions - 1;
    return (1.0f - (float) getPosition() / (float) highest) * (float) (getHeight() - getWidth());
}

void FilmStripKnob::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float y = getBallOffset();

    g.setColour (juce::Colour (0xff454545));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, w / 2.0f);
    g.setColour (juce::Colour (0xff121212));
    g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, w / 2.0f);

    g.setColour (juce::Colour (0xffaaaaaa));
    g.fillEllipse (1.0f, y + 1.0f, w - 2.0f, w - 2.0f);

    juce::Path ball;
    ball.addEllipse (2.0f, y + 2.0f, w - 4.0f, w - 4.0f);
    juce::DropShadow (juce::Colour (0x66000000), 10, { 0, 3 }).drawForPath (g, ball);

    juce::ColourGradient shine (juce::Colour (0xff898989), 0.0f, y, juce::Colour (0xff898989), w, y + w, false);
    shine.addColour (0.5, juce::Colour (0xffaaaaaf));
    g.setGradientFill (shine);
    g.fillPath (ball);
}
