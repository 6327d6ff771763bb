/*
 * Binds a combo box to a parameter and paints it itself: a rounded outline and the selected item's
 * centred text, both in the darkened text colour, over the background colour. getNormalisedValue
 * turns the selected id back into a value through ParameterTable.
 */
#include "KivComboBox.h"

#include "ParameterBinding.h"
#include "ParameterTable.h"

KivComboBox::KivComboBox() : juce::ComboBox (juce::String()) {}

KivComboBox::~KivComboBox() = default;

void KivComboBox::setup (int index)
{
    parameterIndex = index;
    ParameterBinding::bind (*this, index);
    backgroundColour = juce::Colours::black.withAlpha (0.0f);
    textColour = juce::Colour (150, 150, 150);
    setEditableText (false);
    // The framework's own label shows the text too; made invisible, only this
    // box's centred text shows.
    setColour (juce::ComboBox::textColourId, juce::Colours::black.withAlpha (0.0f));
    setWantsKeyboardFocus (false);
}

float KivComboBox::getNormalisedValue() const
{
    return ParameterTable::valueForItemId (getSelectedId(), parameterIndex);
}

void KivComboBox::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    g.setColour (textColour.darker (0.3f));
    const auto bounds = getLocalBounds().toFloat();
    // The half-pixel inset keeps the 1-pixel outline wholly inside the box.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);
    g.drawText (getItemText (getSelectedItemIndex()), getLocalBounds(), juce::Justification::centred, false);
}
