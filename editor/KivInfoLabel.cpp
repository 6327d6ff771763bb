/*
 * Writes the name, one space, then the value at the set decimals, without notifying the label's
 * listeners.
 */
#include "KivInfoLabel.h"

KivInfoLabel::KivInfoLabel (juce::Label* l, int decimals) : label (l), decimalPlaces (decimals) {}

KivInfoLabel::~KivInfoLabel() = default;

void KivInfoLabel::showValue (const juce::String& name, double value)
{
    label->setText (name + " " + juce::String (value, decimalPlaces), juce::dontSendNotification);
}
