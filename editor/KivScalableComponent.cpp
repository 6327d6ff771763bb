#include "KivScalableComponent.h"

KivScalableComponent::KivScalableComponent()
{
    setOpaque (true);
}

KivScalableComponent::~KivScalableComponent() = default;

void KivScalableComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}
