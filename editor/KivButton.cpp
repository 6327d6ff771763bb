/*
 * Draws a text button as a rounded outline around its centred caption, with outline and text in
 * one colour, and ties its toggle state to a parameter through ParameterBinding; setup picks
 * latching or momentary.
 */
#include "KivButton.h"

#include "ParameterBinding.h"

KivButton::KivButton() : MomentaryButton ({}) {}

KivButton::~KivButton() = default;

void KivButton::setup (const juce::String& caption, int parameterIndex, bool isMomentary)
{
    setButtonText (caption);
    momentary = isMomentary;
    text = caption;
    ParameterBinding::bind (*this, parameterIndex);
    setClickingTogglesState (true);
    backgroundColour = juce::Colours::black.withAlpha (0.0f);
    textColour = juce::Colour (160, 160, 160);
    setWantsKeyboardFocus (false);
}

void KivButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.fillAll (backgroundColour);

    // Full grey when on, darker when off.
    g.setColour (textColour.contrasting (getToggleState() ? 0.0f : 0.3f));
    const auto bounds = getLocalBounds().toFloat();
    // Insetting half a pixel keeps the 1-pixel stroke wholly inside the bounds.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
