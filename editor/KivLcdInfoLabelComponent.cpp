/*
 * Paints the label itself as a translucent green rounded panel inset 2 pixels, with its text in a
 * 15-point black dot-matrix face and a thin grey outline on top; only getText is taken from the
 * label.
 */
#include "KivLcdInfoLabelComponent.h"

#include "EmbeddedTypefaces.h"

KivLcdInfoLabelComponent::KivLcdInfoLabelComponent() : juce::Label ({}, {}) {}

KivLcdInfoLabelComponent::~KivLcdInfoLabelComponent() = default;

void KivLcdInfoLabelComponent::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    g.setColour (juce::Colour (0x7f46c846)); // (70, 200, 70) at alpha 0.5
    g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, 3.0f);

    g.setFont (juce::Font (EmbeddedTypefaces::dotMatrixName, 15.0f, juce::Font::plain));
    g.setColour (juce::Colours::black);
    g.drawFittedText (getText(), 10, 1, getWidth() - 20, getHeight(), juce::Justification::left, 0, 0.7f);

    g.setColour (juce::Colour (150, 150, 150));
    g.drawRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, 3.0f, 0.7f);
}
