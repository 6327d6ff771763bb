#include "FilmStripKnob.h"

#include <cmath>

FilmStripKnob::FilmStripKnob() = default;

FilmStripKnob::~FilmStripKnob() = default;

void FilmStripKnob::setup (int positions, int parameterIndex)
{
    jassert (positions == parameterPositions (parameterIndex));
    numPositions = positions;
    parameter = (ParameterIndex) parameterIndex;
    // Ten pixels of drag per position.
    setupParameterSlider (juce::Slider::RotaryVerticalDrag, parameterIndex, numPositions * 40 / 4);
}

void FilmStripKnob::showParameterValue (float value)
{
    setValue (value, juce::dontSendNotification);
    parameterValue = value;
    shownAs = getValue();
    // The position may differ where the slider's value does not.
    repaint();
}

int FilmStripKnob::getPosition() const
{
    // Any other value is the slider's own: what the user set, as the panel sends it.
    const float value = getValue() == shownAs ? parameterValue : (float) getValue();
    return leverPosition (parameter, value);
}

void FilmStripKnob::valueChanged()
{
    shownAs = -1.0;
}

void FilmStripKnob::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled() || ! isScrollWheelEnabled())
        return juce::Slider::mouseWheelMove (event, wheel);

    // As the framework's slider: the larger axis counts, a wheel event repeated
    // with the same time is one, and the wheel does nothing during a drag.
    const float amount = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    const float turn = wheel.isReversed ? -amount : amount;
    if (turn == 0.0f || event.eventTime == lastWheelTime || event.mods.isAnyMouseButtonDown())
        return;
    lastWheelTime = event.eventTime;

    const int from = getPosition();
    const int to = juce::jlimit (0, numPositions - 1, from + (turn > 0.0f ? 1 : -1));
    if (to == from)
        return;
    const ScopedDragNotification gesture (*this);
    setValue (valueForPosition (to, numPositions), juce::sendNotificationSync);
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
