#include "KivArrowButton.h"

KivArrowButton::KivArrowButton() : MomentaryButton ({}) {}

KivArrowButton::~KivArrowButton() = default;

void KivArrowButton::setup (bool shouldPointLeft)
{
    pointsLeft = shouldPointLeft;
    momentary = true;
    setClickingTogglesState (true);
    fillColour = juce::Colours::black.withAlpha (0.0f);
    outlineColour = juce::Colour (150, 150, 150);
    setWantsKeyboardFocus (false);
}

juce::Path KivArrowButton::arrowFor (bool pointingLeft, float w, float h)
{
    juce::Path arrow;
    if (pointingLeft)
        arrow.addTriangle (5.0f, h / 2.0f, w - 5.0f, 5.0f, w - 5.0f, h - 5.0f);
    else
        arrow.addTriangle (w - 5.0f, h / 2.0f, 5.0f, 5.0f, 5.0f, h - 5.0f);
    return arrow;
}

void KivArrowButton::paintButton (juce::Graphics& g, bool, bool)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The box reaches past the edge that faces the preset name, so only the
    // outer side of its outline shows.
    const juce::Rectangle<float> box (pointsLeft ? 0.5f : -4.5f, 0.5f, w + 4.0f, h - 1.0f);

    g.setColour (fillColour);
    g.fillRoundedRectangle (box, 5.0f);

    // Dimmed while on after a click.
    g.setColour (outlineColour.contrasting (getToggleState() ? 0.3f : 0.0f));
    g.drawRoundedRectangle (box, 5.0f, 1.0f);
    drawArrow (g);
}

void KivArrowButton::drawArrow (juce::Graphics& g) const
{
    g.fillPath (arrowFor (pointsLeft, (float) getWidth(), (float) getHeight()));
}
