/*
 * Builds the preset bar: two arrow buttons that this component listens to, with a PresetChooser
 * between them that setup creates. A click on an arrow loads the adjacent preset and then
 * refreshes the chooser's name. buttonClicked uses the processor and the chooser, so setup must
 * have run first.
 */
#include "PresetComponent.h"

#include "PresetMenu.h"

PresetComponent::PresetComponent() = default;

PresetComponent::~PresetComponent() = default;

void PresetComponent::setup (KivCore& processorToUse, KivScalableComponent& panel, KivComponent& editor)
{
    processor = &processorToUse;

    for (auto* arrow : { &previousButton, &nextButton })
    {
        arrow->setup (arrow == &previousButton);
        arrow->setToggleState (false, juce::dontSendNotification);
        arrow->addListener (this);
        // Alpha 0 makes the fill transparent, so only the outline shows.
        arrow->fillColour = juce::Colour (40, 40, 40).withAlpha (0.0f);
        arrow->outlineColour = juce::Colour (150, 150, 150);
        addAndMakeVisible (*arrow);
    }

    chooser = std::make_unique<PresetChooser> (processorToUse, panel, editor);
    chooser->textColour = juce::Colour (150, 150, 150);
    chooser->backgroundColour = juce::Colour (40, 40, 40).withAlpha (0.0f);
    addAndMakeVisible (*chooser);

    // A first layout, which the panel replaces at once.
    setBarBounds (20, 0, 215, 17);
}

void PresetComponent::setBarBounds (int x, int y, int width, int height)
{
    setBounds (x, y, width, height);
    // The arrows span the full height at each end, and the chooser covers the gap plus one pixel
    // on each side. With the first layout's width of 215, the arrows sit at x 0 and 195, and the
    // chooser sits at x 19 with width 177.
    previousButton.setBounds (0, 0, arrowWidth, height);
    nextButton.setBounds (width - arrowWidth, 0, arrowWidth, height);
    if (chooser != nullptr)
        chooser->setBounds (arrowWidth - 1, 0, width - 2 * arrowWidth + 2, height);
}

void PresetComponent::buttonClicked (juce::Button* button)
{
    if (button == &nextButton)
        loadAdjacentPreset (+1, *processor);
    else if (button == &previousButton)
        loadAdjacentPreset (-1, *processor);
    // Refreshes even when the step went past an end and nothing was loaded.
    chooser->refreshName();
}
